#pragma once

#include <QString>
#include <QStringList>

#include "platform/platform.h"

namespace tallowin {

// The worked examples shown by the "Help" buttons. Each is one text whose lines are separated
// by a single carriage return.
QString LinesByNumberHelpText();
QString BetweenMarkersHelpText();
QString TextSetHelpText();
QString ContactMessageText();

// The sample verse of the text-set help, line by line (stanza lines 2 and 4 start with three
// blanks), its attribution, and the items the help searches it for.
QStringList SampleVerseLines();
QString SampleVerseAttribution();
QStringList SampleVerseItems();

// The sample e-mail footer of the marker help and the address inside it.
QString SampleMarkupLine();
QString SampleEmailAddress();

// Shown as plain messages by the buttons of the main window and of the two command windows.
void ShowBetweenMarkersHelp(Platform& platform);
void ShowTextSetHelp(Platform& platform);

}  // namespace tallowin
