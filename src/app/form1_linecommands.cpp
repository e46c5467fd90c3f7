/*
 * Builds the three line-command buttons and runs each one through the shared run machinery.
 * describeRun and boxText read a command's texts from the main window's boxes, from the marker
 * window or from the settings. setBoxText sets a text back into the same places. Each button only
 * passes its command and its error location to runLineCommand, which checks whether the results
 * are in use before anything runs.
 */
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include "app/form1.h"
#include "app/windowlook.h"
#include "extract/commandtable.h"

using namespace Qt::StringLiterals;

namespace tallowin {

void Form1::addLineCommandsAndResultOperations() {
    addLineCommandButtons();
    addResultOperationButtons();
}

// The three buttons sit in column 1 of the command grid, rows 1 to 3, beside the help buttons
// placed in column 0.
void Form1::addLineCommandButtons() {
    PushButton2 = MakeButton(this, u"PushButton2"_s, EntryOf(Command::Containing).caption,
                             &Form1::PushButton2_Click);
    PushButton8 = MakeButton(this, u"PushButton8"_s, EntryOf(Command::NotContaining).caption,
                             &Form1::PushButton8_Click);
    PushButton7 = MakeButton(this, u"PushButton7"_s, EntryOf(Command::Numbers).caption,
                             &Form1::PushButton7_Click);
    m_commandGrid->addWidget(PushButton2, 1, 1);
    m_commandGrid->addWidget(PushButton8, 2, 1);
    m_commandGrid->addWidget(PushButton7, 3, 1);
}

// A refused run leaves m_lastCommand unchanged. A run that is allowed records its command first,
// so Save Job preselects it even if the run then fails.
void Form1::runLineCommand(Command command, const QString& location) {
    if (refusedWhileResultsInUse()) {
        return;
    }
    m_lastCommand = command;
    m_runs.run(command, {*this, m_platform, &IsBusy}, location);
}

void Form1::PushButton2_Click() {
    runLineCommand(Command::Containing, u"Form1.PushButton2_Click"_s);
}

void Form1::PushButton8_Click() {
    runLineCommand(Command::NotContaining, u"Form1.PushButton8_Click"_s);
}

void Form1::PushButton7_Click() {
    runLineCommand(Command::Numbers, u"Form1.PushButton7_Click"_s);
}

RunDescription Form1::describeRun(Command command) const {
    RunDescription run;
    run.command = command;
    const CommandEntry& entry = EntryOf(command);
    for (const CommandText& text : entry.texts) {
        // Each text the command's table entry lists is written into the matching RunDescription
        // field through a member pointer, read from the box named by its window key.
        run.*text.field = boxText(text.windowKey);
    }
    // Only a command whose entry takes items reads the text set: from the open text-set window if
    // there is one, otherwise as stored in the settings.
    if (entry.takesItems) {
        run.items =
            m_form3 ? TextSetItems(m_form3->textSet()) : StoredTextSetItems(m_platform.settings);
    }
    run.removeDuplicates = removeDuplicates();
    run.showSourceFilename = showSourceFilename();
    return run;
}

// Any key that is not one of the three main boxes is taken as a marker. With the marker window
// open, the start key reads Text3 and every other key reads Text4. Without it, the value comes
// from the settings.
QString Form1::boxText(const QString& key) const {
    if (key == Text1->objectName()) {
        return Text1->text();
    }
    if (key == Text2->objectName()) {
        return Text2->text();
    }
    if (key == Text5->objectName()) {
        return Text5->text();
    }
    if (m_form2) {
        return key == kStartMarkerKey ? m_form2->Text3->text() : m_form2->Text4->text();
    }
    return m_platform.settings.read(key, {});
}

// Setting a main box ends here. Without a match, the key is treated as a marker key, just as in
// boxText.
void Form1::setBoxText(const QString& key, const QString& text) {
    for (QLineEdit* box : {Text1, Text2, Text5}) {
        if (key == box->objectName()) {
            box->setText(text);
            return;
        }
    }
    // A marker is stored as its window stores it, so it is there when the window first shows.
    m_platform.settings.write(key, text);
    if (m_form2) {
        (key == kStartMarkerKey ? m_form2->Text3 : m_form2->Text4)->setText(text);
    }
}

}  // namespace tallowin
