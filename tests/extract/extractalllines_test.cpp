/*
 * Checks ExtractAllLines against the fixture's fake host: the rows and captions left for each mix
 * of duplicate removal and source column, how duplicates are judged, progress per file, and what
 * happens with an empty list, a missing file, a click while busy, a nested run from a yield and
 * files removed mid-run. Each test adds files, sets the fixture's described options, then calls
 * run, which builds a fresh context at one fixed location. Results are read back from host rows
 * and captions, the fake dialogs and the error reports.
 */
#include <gtest/gtest.h>

#include "extract/extractionrun.h"
#include "support/extractionfixture.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

// One location for every run here, so error reports compared in full all name the same place.
const QString kLocation = u"Form1.PushButton13_Click"_s;

class ExtractAllLinesTest : public testing::ExtractionTest {
protected:
    // A new context per call picks up whatever described holds at that moment, which is why tests
    // set options before run.
    void run() {
        ExtractionContext ctx = context();
        ExtractAllLines(ctx, kLocation);
    }
};

struct OptionCase {
    const char* name;
    bool dedupe;
    bool showSource;
    QStringList captions;
    // The placeholders are replaced with host.files.text at test time, because the real paths are
    // only known after addFile.
    QStringList rows;  // "%a" and "%b" stand for the two files' paths
};

class ExtractAllLinesOptions : public ExtractAllLinesTest,
                               public ::testing::WithParamInterface<OptionCase> {};

TEST_P(ExtractAllLinesOptions, TwoFilesGiveTheseRows) {
    addFile(u"a.csv"_s, "x\r\ny\r\n");
    addFile(u"b.csv"_s, "x\r\nz\r\n");
    described.removeDuplicates = GetParam().dedupe;
    described.showSourceFilename = GetParam().showSource;
    run();
    QStringList expected;
    for (QString row : GetParam().rows) {
        expected.append(
            row.replace(u"%a"_s, host.files.text(0)).replace(u"%b"_s, host.files.text(1)));
    }
    EXPECT_EQ(host.rows(), expected);
    EXPECT_EQ(host.captions(), GetParam().captions);
    EXPECT_TRUE(fake.errors.reports.empty());
    EXPECT_FALSE(busy);
}

INSTANTIATE_TEST_SUITE_P(
    Options, ExtractAllLinesOptions,
    ::testing::Values(
        OptionCase{"Neither", false, false, {u"Results"_s}, {u"x"_s, u"y"_s, u"x"_s, u"z"_s}},
        OptionCase{"Dedupe", true, false, {u"Results"_s}, {u"x"_s, u"y"_s, u"z"_s}},
        OptionCase{"Source",
                   false,
                   true,
                   {u"Source Filename"_s, u"Extraction Results"_s},
                   {u"%a|x"_s, u"%a|y"_s, u"%b|x"_s, u"%b|z"_s}},
        // Duplicates are judged on the extracted text even with the source column shown.
        OptionCase{"DedupeAndSource",
                   true,
                   true,
                   {u"Source Filename"_s, u"Extraction Results"_s},
                   {u"%a|x"_s, u"%a|y"_s, u"%b|z"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

// "Abc" and "abc" both stay because the comparison keeps case, "abc " differs by its trailing
// space, the two empty lines give one empty row, and the empty file adds nothing.
TEST_F(ExtractAllLinesTest, DuplicatesAreExactAndCaseSensitiveAndEmptyTextsCount) {
    addFile(u"a.csv"_s, "Abc\nabc\n\n\nabc \n");
    addFile(u"empty.csv"_s, "");
    described.removeDuplicates = true;
    run();
    EXPECT_EQ(host.rows(), (QStringList{u"Abc"_s, u"abc"_s, u""_s, u"abc "_s}));
}

// Four files give 25, 50, 75, 100 as each one begins, then 0 with the resting text. The shown name
// drops the "sub/" folder.
TEST_F(ExtractAllLinesTest, ProgressShowsTheShareOfFilesBegunThenRests) {
    for (const QString& name : {u"1.csv"_s, u"2.csv"_s, u"3.csv"_s, u"4.csv"_s}) {
        addFile(u"sub/"_s + name, "line");
    }
    run();
    EXPECT_EQ(host.progressValues, (std::vector<double>{25, 50, 75, 100, 0}));
    EXPECT_EQ(host.progressTexts,
              (QStringList{u"Processing: 1.csv"_s, u"Processing: 2.csv"_s, u"Processing: 3.csv"_s,
                           u"Processing: 4.csv"_s, u"Progress Bar"_s}));
    EXPECT_FALSE(host.busyPointer);
}

// Rows are emptied but the two existing columns keep their captions, and the dialog is the only
// output.
TEST_F(ExtractAllLinesTest, EmptyFileListEmptiesRowsKeepsColumnsAndSaysSo) {
    host.results.appendColumn(u"Source Filename"_s, 3000);
    host.results.appendColumn(u"Extraction Results"_s, 4400);
    host.results.appendRow(u"old"_s, u"row"_s);
    run();
    EXPECT_EQ(host.results.size(), 0);
    EXPECT_EQ(host.captions(), (QStringList{u"Source Filename"_s, u"Extraction Results"_s}));
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    EXPECT_EQ(fake.dialogs.shown[0].text, u"No files added."_s);
    EXPECT_EQ(fake.dialogs.shown[0].caption, u"Tallowin"_s);
    EXPECT_EQ(fake.dialogs.shown[0].icon, MessageIcon::None);
    EXPECT_FALSE(busy);
}

// The missing file in the middle yields one report while both neighbours still give their lines.
// The progress text returns to rest afterwards.
TEST_F(ExtractAllLinesTest, UnreadableFileIsReportedAndSkipped) {
    addFile(u"a.csv"_s, "a1\na2");
    host.files.appendRow(folder.filePath(u"missing.csv"_s));
    addFile(u"c.csv"_s, "c1");
    run();
    EXPECT_EQ(host.rows(), (QStringList{u"a1"_s, u"a2"_s, u"c1"_s}));
    ASSERT_EQ(fake.errors.reports.size(), 1u);
    EXPECT_EQ(fake.errors.reports[0].text(),
              u"File not found: "_s + folder.filePath(u"missing.csv"_s) +
                  u"\r\nin Vellumark2021/08/31.Form1.PushButton13_Click at line 120\r\r"
                  "Please email screenshot of this message to support@quenby.example"_s);
    EXPECT_FALSE(busy);
    EXPECT_EQ(host.progressTexts.back(), u"Progress Bar"_s);
}

// With busy already set, the run leaves the earlier row, shows no dialog and does not clear busy.
TEST_F(ExtractAllLinesTest, ClickWhileBusyIsIgnored) {
    addFile(u"a.csv"_s, "x");
    host.results.appendRow(u"earlier"_s);
    busy = true;
    run();
    EXPECT_EQ(host.rows(), QStringList{u"earlier"_s});
    EXPECT_TRUE(fake.dialogs.shown.empty());
    EXPECT_TRUE(busy);
}

// nestedRuns being 1 proves the hook fired on the second yield. The rows show the inner run added
// nothing and the outer one finished normally.
TEST_F(ExtractAllLinesTest, SecondRunStartedFromAYieldIsIgnored) {
    addFile(u"a.csv"_s, "1\n2\n3");
    int nestedRuns = 0;
    fake.events.onYield = [&](int count) {
        if (count == 2) {
            ++nestedRuns;
            run();
        }
    };
    run();
    EXPECT_EQ(nestedRuns, 1);
    EXPECT_EQ(host.rows(), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
}

// Clearing the list on the first yield leaves the second file's row gone, so it is reported once
// instead of being read, and only "a" appears.
TEST_F(ExtractAllLinesTest, FilesRemovedDuringTheRunAreReportedNotCrashed) {
    addFile(u"a.csv"_s, "a");
    addFile(u"b.csv"_s, "b");
    fake.events.onYield = [&](int count) {
        if (count == 1) {
            host.files.clearRows();
        }
    };
    run();
    EXPECT_EQ(host.rows(), QStringList{u"a"_s});
    ASSERT_EQ(fake.errors.reports.size(), 1u);
    EXPECT_EQ(fake.errors.reports[0].line, 116);
}

}  // namespace
}  // namespace tallowin
