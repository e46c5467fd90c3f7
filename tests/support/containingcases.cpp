/*
 * Holds the cases for the containing and not-containing line search. Each case gives its input
 * files, the search text, whether duplicates are removed, whether the source filename is shown and
 * the expected rows. Some cases add three search flags, used in turn as match case, whole word and
 * regular expression. MakeCases builds the list, and ContainingCases keeps it in a function-local
 * static so it is made once, on first call. Expected rows name their source by a 1-based index
 * into the case's files: rowTexts turns them into displayed text, and fileNames lists the files in
 * that same order.
 */
#include "support/containingcases.h"

using namespace Qt::StringLiterals;

namespace tallowin::testing {

// Source 0 gives the bare text; otherwise the source's name, the separator and the text are
// joined. With sources {"f1.csv", "f2.csv"}, separator "\t" and row {2, "x2"}, the result is
// "f2.csv\tx2". An index past the list gives an empty name through QStringList::value.
QStringList ContainingCase::rowTexts(const QStringList& sources, QStringView separator) const {
    QStringList texts;
    for (const CaseRow& row : rows) {
        texts.append(row.source > 0
                         ? sources.value(row.source - 1) + separator.toString() + row.text
                         : row.text);
    }
    return texts;
}

// Names come in the order the case lists its files, matching the 1-based source indexes of its
// rows.
QStringList ContainingCase::fileNames() const {
    QStringList names;
    for (const CaseFile& file : files) {
        names.append(file.name);
    }
    return names;
}

// Googletest calls this overload when it prints a parameter, so a case is shown by its name alone
// rather than its contents.
void PrintTo(const ContainingCase& containingCase, std::ostream* out) {
    *out << containingCase.name;
}

namespace {

// Short names for the two command kinds used throughout the table.
constexpr auto kContaining = ContainingCommand::Containing;
constexpr auto kNotContaining = ContainingCommand::NotContaining;

// Rows without their source.
std::vector<CaseRow> Texts(const QStringList& texts) {
    // Source 0 marks a row shown without a named source.
    std::vector<CaseRow> rows;
    for (const QString& text : texts) {
        rows.push_back({0, text});
    }
    return rows;
}

// Built on first use, so that no other file's static objects depend on these.
std::vector<ContainingCase> MakeCases() {
    // Every line ends with CRLF, so reading gives three lines and no blank line after them.
    const QByteArray kFruit = "Green APPLE,12\r\nPineapple,3\r\nPear,4\r\n";
    // The same lines with a blank line at the end, as a file ending in two line ends reads.
    const QByteArray kFruitAndBlank = kFruit + "\r\n";
    // Two lines that differ only in case, with bare LF line ends.
    const QByteArray kPine = "pineapple,3\nPineapple,3\n";
    // The middle line is blank, and a blank line holds no text at all.
    const QByteArray kBlankLines = "a,1\r\n\r\nb,2\r\n";
    // Across kXs1 and kXs2, "x1" and "X1" each appear twice, so removing duplicates keeps one of
    // each because case counts.
    const QByteArray kXs1 = "x1\r\nX1\r\ny\r\n";
    const QByteArray kXs2 = "x1\r\nz\r\nX1\r\n";
    // Mixes LF and CRLF line ends; "ERR" appears alone, inside words and in lower case.
    const QByteArray kErrLog = "ERR disk full\nan error\nBerry ERR 3\r\nERRORS: 2\ne-err-x\n";

    // In "WholeWord", "err" with case ignored keeps "ERR disk full", "Berry ERR 3" and "e-err-x",
    // since hyphens end words, but not "an error" or "ERRORS: 2". "RegexNotContainingAnchored"
    // keeps "x2,bob" because ^ ties the digit to the line's start. "DuplicatesRemovedKeepCase"
    // keeps both case forms of the pineapple line and drops only g.csv's exact repeat.
    // "TrailingBlankCounts" finds nothing, because no fruit line has "apple" followed by a blank.
    return {
        // A line holds the text whatever the case of either, and is kept as it was read.
        {"AppleContaining",
         kContaining,
         {{u"f.csv"_s, kFruitAndBlank}},
         u"apple"_s,
         false,
         false,
         Texts({u"Green APPLE,12"_s, u"Pineapple,3"_s})},
        {"AppleNotContaining",
         kNotContaining,
         {{u"f1.csv"_s, kFruit}},
         u"apple"_s,
         false,
         false,
         Texts({u"Pear,4"_s})},
        {"NotContainingTakesTheFinalBlankLine",
         kNotContaining,
         {{u"f.csv"_s, kFruitAndBlank}},
         u"apple"_s,
         false,
         false,
         Texts({u"Pear,4"_s, QString()})},
        // A line is searched whole, across its field separators.
        {"AcrossAFieldSeparator",
         kContaining,
         {{u"f1.csv"_s, kFruit}},
         u"E,1"_s,
         false,
         false,
         Texts({u"Green APPLE,12"_s})},
        {"AcrossAFieldSeparatorCaseIgnored",
         kContaining,
         {{u"f.csv"_s, kFruitAndBlank}},
         u"e,1"_s,
         false,
         false,
         Texts({u"Green APPLE,12"_s})},
        // A blank line holds no text, so "not containing" always takes it; so does an empty
        // file, read as one blank line.
        {"BlankLineNeverContains",
         kContaining,
         {{u"f1.csv"_s, kBlankLines}},
         u","_s,
         false,
         false,
         Texts({u"a,1"_s, u"b,2"_s})},
        {"BlankLineAlwaysNotContains",
         kNotContaining,
         {{u"f1.csv"_s, kBlankLines}},
         u","_s,
         false,
         false,
         Texts({QString()})},
        {"EmptyFileContaining", kContaining, {{u"f1.csv"_s, ""}}, u"a"_s, false, false, {}},
        {"EmptyFileNotContaining",
         kNotContaining,
         {{u"f1.csv"_s, ""}},
         u"a"_s,
         false,
         false,
         Texts({QString()})},
        {"NotContainingTakesBlankLinesAndEmptyFiles",
         kNotContaining,
         {{u"e.txt"_s, ""}, {u"b.txt"_s, "x\n\ny\n"}},
         u"x"_s,
         false,
         false,
         Texts({QString(), QString(), u"y"_s})},
        // Blanks in the search text are searched for like any other character.
        {"TrailingBlankInSearchText",
         kContaining,
         {{u"f1.csv"_s, "apple\r\napple pie\r\nan apple \r\n"}},
         u"apple "_s,
         false,
         false,
         Texts({u"apple pie"_s, u"an apple "_s})},
        {"TrailingBlankCounts",
         kContaining,
         {{u"f.csv"_s, kFruitAndBlank}},
         u"apple "_s,
         false,
         false,
         {}},
        {"OnlyBlanksIsASearchText",
         kContaining,
         {{u"f1.csv"_s, "a b\r\nab\r\n"}},
         u" "_s,
         false,
         false,
         Texts({u"a b"_s})},
        {"OnlyBlanksFindTheLineWithABlank",
         kContaining,
         {{u"f.csv"_s, kFruitAndBlank}},
         u" "_s,
         false,
         false,
         Texts({u"Green APPLE,12"_s})},
        // Duplicates are judged on the exact text, across files.
        {"DuplicatesAcrossFilesRemoved",
         kContaining,
         {{u"f1.csv"_s, kXs1}, {u"f2.csv"_s, kXs2}},
         u"x"_s,
         true,
         false,
         Texts({u"x1"_s, u"X1"_s})},
        {"DuplicatesAcrossFilesKept",
         kContaining,
         {{u"f1.csv"_s, kXs1}, {u"f2.csv"_s, kXs2}},
         u"x"_s,
         false,
         false,
         Texts({u"x1"_s, u"X1"_s, u"x1"_s, u"X1"_s})},
        {"DuplicatesRemovedKeepCase",
         kContaining,
         {{u"f.csv"_s, kFruitAndBlank}, {u"g.csv"_s, kPine}},
         u"pine"_s,
         true,
         false,
         Texts({u"Pineapple,3"_s, u"pineapple,3"_s})},
        {"NotContainingDuplicatesRemoved",
         kNotContaining,
         {{u"f1.csv"_s, "a\nb\n"}, {u"f2.csv"_s, "b\nc\n"}},
         u"A"_s,
         true,
         false,
         Texts({u"b"_s, u"c"_s})},
        // With the source shown, each row names the file its line came from.
        {"SourceFilenameBesideTheLine",
         kContaining,
         {{u"f1.csv"_s, "x1\ny\n"}, {u"f2.csv"_s, "x2\n"}},
         u"X"_s,
         false,
         true,
         {{1, u"x1"_s}, {2, u"x2"_s}}},
        {"SourceOfEveryLine",
         kContaining,
         {{u"f.csv"_s, kFruitAndBlank}, {u"g.csv"_s, kPine}},
         u"PINE"_s,
         false,
         true,
         {{1, u"Pineapple,3"_s}, {2, u"pineapple,3"_s}, {2, u"Pineapple,3"_s}}},
        // Case is ignored beyond ASCII too.
        {"NonAsciiCase",
         kContaining,
         {{u"f1.csv"_s, "\xC3\x84PFEL;1\r\n\xC3\xA4pfel;2\r\nBirne\r\n"}},
         u"\u00E4pfel"_s,
         false,
         false,
         Texts({u"\u00C4PFEL;1"_s, u"\u00E4pfel;2"_s})},
        {"NonAsciiFolded",
         kContaining,
         {{u"u.txt"_s, "\xC3\x89T\xC3\x89\nete\n"}},
         u"\u00E9t\u00E9"_s,
         false,
         false,
         Texts({u"\u00C9T\u00C9"_s})},
        // The search options: the code ERR, not error or Berry; dates of the first quarter.
        {"MatchCase",
         kContaining,
         {{u"log.txt"_s, kErrLog}},
         u"ERR"_s,
         false,
         false,
         Texts({u"ERR disk full"_s, u"Berry ERR 3"_s, u"ERRORS: 2"_s}),
         {true, false, false}},
        {"WholeWord",
         kContaining,
         {{u"log.txt"_s, kErrLog}},
         u"err"_s,
         false,
         false,
         Texts({u"ERR disk full"_s, u"Berry ERR 3"_s, u"e-err-x"_s}),
         {false, true, false}},
        {"WholeWordMatchCaseNotContaining",
         kNotContaining,
         {{u"log.txt"_s, kErrLog}},
         u"ERR"_s,
         false,
         false,
         Texts({u"an error"_s, u"ERRORS: 2"_s, u"e-err-x"_s}),
         {true, true, false}},
        {"RegexDates",
         kContaining,
         {{u"a.csv"_s, "2026-01-05,in\r\n2026-04-01,out\r\n2026-03-31,in\r\n"},
          {u"b.csv"_s, "x,2026-02-28\n2025-02-28\n"}},
         u"2026-0[1-3]-\\d\\d"_s,
         false,
         true,
         {{1, u"2026-01-05,in"_s}, {1, u"2026-03-31,in"_s}, {2, u"x,2026-02-28"_s}},
         {false, false, true}},
        {"RegexNotContainingAnchored",
         kNotContaining,
         {{u"a.csv"_s, "id,name\r\n1,ann\r\n\r\nx2,bob\r\n"}},
         u"^\\d"_s,
         false,
         false,
         Texts({u"id,name"_s, QString(), u"x2,bob"_s}),
         {false, false, true}},
        {"RegexWholeWordMatchCaseDedupe",
         kContaining,
         {{u"log.txt"_s, kErrLog + kErrLog}},
         u"E[A-Z]{2}"_s,
         true,
         false,
         Texts({u"ERR disk full"_s, u"Berry ERR 3"_s}),
         {true, true, true}},
    };
}

}  // namespace

const std::vector<ContainingCase>& ContainingCases() {
    // Initialised on first call, once even when several threads call at the same time; the
    // reference stays valid for the rest of the program.
    static const std::vector<ContainingCase> cases = MakeCases();
    return cases;
}

}  // namespace tallowin::testing
