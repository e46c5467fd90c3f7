/*
 * Builds the help texts for the extraction modes (lines by number, between markers, text set) as
 * single strings, and shows two of them through the platform. Each text is a list of lines joined
 * into one string, with empty entries as blank lines. The shared phrases are file-level constants
 * so every example reads alike. The sample content comes from separate functions, so the text set
 * help can lay out its sample file and its expected results from one list of verse lines.
 */
#include "extract/helptexts.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

QString JoinLines(const QStringList& lines) {
    // A carriage return, not a newline, is the line break of every help text built here.
    return lines.join(u'\r');
}

// kIfContent, kThen and kWillBeExtracted frame the examples of two helps; kYourInput is used only
// where the input goes on lines of its own.
const QString kIfContent = u"If one of the files has this for content:"_s;
const QString kYourInput = u"and your input is: "_s;
const QString kThen = u"then "_s;
const QString kWillBeExtracted = u"will be extracted."_s;

}  // namespace

// The input 1,3,4 picks A, C and D, so line numbers count from 1.
QString LinesByNumberHelpText() {
    return JoinLines({
        kIfContent,
        {},
        u"A"_s,
        u"B"_s,
        u"C"_s,
        u"D"_s,
        u"E"_s,
        u"F"_s,
        u"G"_s,
        {},
        u"and your input is: 1,3,4"_s,
        {},
        kThen,
        {},
        u"A"_s,
        u"C"_s,
        u"D"_s,
        {},
        kWillBeExtracted,
        {},
        u"The same lines will be extracted throughout all the files you add to the list."_s,
    });
}

QString SampleEmailAddress() {
    return u"reader@example.com"_s;
}

// The sample address sits inside the link so that the between-markers example can show it as the
// extracted text.
QString SampleMarkupLine() {
    return u"UNSUBSCRIBE: If you would like to stop receiving emails from "_s +
           u"Harriet Lindqvist-Ames"_s + u", you can easily "_s + u"<a href="_s + u'"' +
           u"https://letters.example.org/oo.php?remove="_s + SampleEmailAddress() + u'"' +
           u" target=\"_blank\">unsubscribe</a>.<br><br>"_s;
}

// In the first example the start marker is kept and the end marker is left out: "pai" runs from
// the p of "spain" up to its n. In the second the quote before " target" stays in the result.
QString BetweenMarkersHelpText() {
    return JoinLines({
        kIfContent,
        {},
        u"The rain in spain falls mainly on the plain."_s,
        {},
        kYourInput,
        u"p"_s,
        u"n"_s,
        {},
        kThen,
        {},
        u"pai"_s,
        u"plai"_s,
        {},
        kWillBeExtracted,
        {},
        kIfContent,
        {},
        SampleMarkupLine(),
        {},
        kYourInput,
        u"remove="_s,
        u" target"_s,
        {},
        kThen,
        {},
        u"remove="_s + SampleEmailAddress() + u'"',
        {},
        kWillBeExtracted,
        {},
        u"The start marker is found with case ignored and the end marker as typed; tick "_s
        u"\"Match case\" to find the start marker as typed too."_s,
    });
}

// TextSetHelpText indexes these lines by position, so reordering them changes its sample and its
// results.
QStringList SampleVerseLines() {
    // Our own verse, written for this help: only its lines 2, 3, 5, 6 and 8 hold an "i".
    // clang-format off
    return {
        u"The old moon rose above the sea,"_s,
        u"   And silver spilled along the shore;"_s,
        u"The tide ran out the width of night,"_s,
        u"   Then rolled back home once more."_s,
        u"A sudden wind came off the bay,"_s,
        u"   It shook the lantern's little flame;"_s,
        u"The gulls lay hushed upon the quay,"_s,
        u"   And misery forgot my name."_s,
    };
    // clang-format on
}

QString SampleVerseAttribution() {
    return u"- Odile Fenwright"_s;
}

QStringList SampleVerseItems() {
    return {u"i"_s, u"width"_s, u"misery"_s};
}

// Traced: verse[2] holds both "i" and "width", and verse[7] holds both "i" and "misery", so each
// is listed twice; the attribution holds an "i" and ends the results.
QString TextSetHelpText() {
    const QStringList verse = SampleVerseLines();
    const QStringList items = SampleVerseItems();
    return JoinLines({
        u"A text set is a set of words or characters."_s,
        {},
        u"Add what you want to search for into the set by selecting \"Add Item\""_s,
        {},
        u"Sample Execution:"_s,
        {},
        u"Sample File:"_s,
        {},
        verse[0],
        verse[1],
        verse[2],
        verse[3],
        {},
        verse[4],
        verse[5],
        verse[6],
        verse[7],
        {},
        SampleVerseAttribution(),
        {},
        u"Containing Text:"_s,
        {},
        items[0],
        items[1],
        items[2],
        {},
        u"Results:"_s,
        {},
        // The matching lines of the sample as the run gives them, with their leading blanks,
        // a line once for each item it holds.
        verse[1],
        verse[2],
        verse[2],
        verse[4],
        verse[5],
        verse[7],
        verse[7],
        SampleVerseAttribution(),
        {},
        u"A line that holds several items comes once for each of them; tick "_s
        u"\"Remove duplicate results\" to have it once."_s,
        {},
        u"Items are found with case ignored, anywhere in a line. Tick \"Match case\" to find "_s
        u"them as typed, and \"Whole word\" to find them only where no letter, digit or '_' "_s
        u"stands right before or after them."_s,
    });
}

QString ContactMessageText() {
    return u"Questions? Please contact Team Quenby at https://quenby.example/contact/"_s;
}

void ShowBetweenMarkersHelp(Platform& platform) {
    ShowMessage(platform, BetweenMarkersHelpText());
}

void ShowTextSetHelp(Platform& platform) {
    ShowMessage(platform, TextSetHelpText());
}

}  // namespace tallowin
