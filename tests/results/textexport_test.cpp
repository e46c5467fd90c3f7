/*
 * Tests SaveAlignedText, which writes a RowList to a path as lines of space-padded cells, each
 * cell followed by a tab and each line ended by CRLF. Each test fills the fixture's list and calls
 * save, with or without a RecordingProgress. It then checks the bytes on disk, the progress
 * updates in order, and the reports gathered by the RecordingErrorReporter. The CountingYield
 * member numbers each yield the export makes, and some tests hook one numbered yield to change the
 * list while the export runs. Other tests vary what the path names: an existing file, a symbolic
 * link, a FIFO, a full device, a path that cannot be created, or a disk that fills part way.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "results/textexport.h"
#include "support/fakefilesystem.h"
#include "support/fakes.h"
#include "support/resulttable.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::FakeFileSystem;
using testing::FillList;
using testing::FillRecords;
using testing::RecordingErrorReporter;
using testing::RecordRow;
using testing::TableRow;
using testing::TempFolder;

// Every value and caption the export gave the bar, in order.
class RecordingProgress final : public ProgressDisplay {
public:
    // Each setter call records one Update with only its own field set, so the updates vector keeps
    // values and captions interleaved in the order they were given.
    struct Update {
        std::optional<double> value;
        std::optional<QString> caption;
    };
    void setProgressValue(double percent) override { updates.push_back({percent, std::nullopt}); }
    void setProgressText(const QString& caption) override {
        updates.push_back({std::nullopt, caption});
    }

    // Keeps only the numeric updates, in call order, and drops the captions between them.
    std::vector<double> values() const {
        std::vector<double> all;
        for (const Update& update : updates) {
            if (update.value) {
                all.push_back(*update.value);
            }
        }
        return all;
    }
    // Keeps only the caption updates, in call order, and drops the values between them.
    QStringList captions() const {
        QStringList all;
        for (const Update& update : updates) {
            if (update.caption) {
                all.append(*update.caption);
            }
        }
        return all;
    }

    std::vector<Update> updates;
};

class TextExportTest : public ::testing::Test {
protected:
    // Every call goes through the fixture's shared list, reporter and yield counter; progress
    // defaults to nullptr so the export's path without a bar is exercised too.
    bool save(const QString& path, ProgressDisplay* progress = nullptr) {
        return SaveAlignedText(list, path, progress, errors, events);
    }

    RowList list;
    RecordingErrorReporter errors;
    // Counts the export's yields; tests reset count and set onYield to act at one chosen yield.
    testing::CountingYield events;
    TempFolder folder;
};

const QStringList kOneColumn = {u"Results"_s};
const QStringList kTwoColumns = {u"Source Filename"_s, u"Extraction Results"_s};

// A row with a false check flag is not written, but its text still counts toward its column's
// width.
struct AlignedCase {
    const char* name;
    QStringList captions;
    std::vector<TableRow> rows;
    QByteArray expected;
};

TEST_F(TextExportTest, WritesEveryLayoutByteForByte) {
    // Each cell is padded with spaces to its column's width, which is the longest of the caption
    // and every cell, unchecked rows included, counted in UTF-16 units. In the first case
    // "Results" is 7 units, so "ab" gets five spaces. In the lone-surrogate case the first cell is
    // 1+1+2+4 = 8 units, with the character above U+FFFF taking two. That is wider than the 7-unit
    // caption, so the caption gets one space and "a?" gets six.
    const AlignedCase cases[] = {
        {"caption sets the width",
         kOneColumn,
         {{u"ab"_s}, {u"abcd"_s}},
         "Results\t\r\nab     \t\r\nabcd   \t\r\n"},
        {"longest cell sets the width",
         kOneColumn,
         {{u"a"_s}, {u"abcdefghij"_s}},
         "Results   \t\r\na         \t\r\nabcdefghij\t\r\n"},
        {"unchecked row widens its column",
         kOneColumn,
         {{u"ab"_s}, {u"abcdefghijkl"_s, std::nullopt, false}, {u"c"_s}},
         "Results     \t\r\nab          \t\r\nc           \t\r\n"},
        {"empty table gives the caption line alone", kOneColumn, {}, "Results\t\r\n"},
        {"two columns",
         kTwoColumns,
         {{u"f1.csv"_s, u"x"_s}, {u"long.csv"_s, u"yy"_s}},
         "Source Filename\tExtraction Results\t\r\n"
         "f1.csv         \tx                 \t\r\n"
         "long.csv       \tyy                \t\r\n"},
        {"trailing spaces and empty cells are kept",
         kTwoColumns,
         {{u"a b  "_s, u""_s}, {u""_s, u"z"_s}},
         "Source Filename\tExtraction Results\t\r\n"
         "a b            \t                  \t\r\n"
         "               \tz                 \t\r\n"},
        {"UTF-8 without a mark, widths in UTF-16 units",
         kOneColumn,
         {{u"Gr\u00FC\u00DFe"_s}, {u"\U0001F600"_s}},
         "Results\t\r\nGr\xC3\xBC\xC3\x9F"
         "e  \t\r\n\xF0\x9F\x98\x80     \t\r\n"},
        {"a lone surrogate is written as ? and is one unit wide",
         kOneColumn,
         {{u"\u00E9\u4E2D\U0001F600abcd"_s}, {u"a"_s + QChar(0xD800)}},
         "Results \t\r\n"
         "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"
         "abcd\t\r\n"
         "a?      \t\r\n"},
        {"a source path outside ASCII sets its column's width in UTF-16 units",
         kTwoColumns,
         {{u"/\u00E9\u00E9\u00E9/\U0001F600\U0001F600\U0001F600\U0001F600.csv"_s, u"x"_s},
          {u"/a.csv"_s, u"\u00FC"_s}},
         "Source Filename  \tExtraction Results\t\r\n"
         "/\xC3\xA9\xC3\xA9\xC3\xA9/\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
         "\xF0\x9F\x98\x80.csv\tx                 \t\r\n"
         "/a.csv           \t\xC3\xBC                 \t\r\n"},
    };
    for (const AlignedCase& c : cases) {
        SCOPED_TRACE(c.name);
        FillList(list, c.captions, c.rows);
        const QString withBar = folder.filePath(u"bar.txt"_s);
        const QString withoutBar = folder.filePath(u"plain.txt"_s);
        RecordingProgress progress;
        // Writing once with a bar and once without checks that the progress display never changes
        // the bytes written.
        ASSERT_TRUE(save(withBar, &progress));
        ASSERT_TRUE(save(withoutBar));
        EXPECT_EQ(testing::ReadAll(withBar), c.expected);
        EXPECT_EQ(testing::ReadAll(withoutBar), c.expected);
    }
    // Reports accumulate across all cases, so this checks that no case reported anything.
    EXPECT_TRUE(errors.reports.empty());
}

// With records each field is a column of its own, padded to its widest field or caption, and
// holds the field's text (not its CSV form); the source filename comes last.
TEST_F(TextExportTest, RecordsGiveOneAlignedColumnPerField) {
    struct RecordsCase {
        const char* name;
        bool withSource;
        std::vector<RecordRow> rows;
        QByteArray expected;
    };
    // In the first case "Smith, John" is 11 units wide, so the name column is 11, and the
    // one-field row "22" gets an empty padded name cell. In the second case the unchecked row's
    // "longer than all" is 15 units, so the name column is 15 wide even though that row is not
    // written, and quotes are written as they are.
    const RecordsCase cases[] = {
        {"with the source filename",
         true,
         {{{u"1"_s, u"Smith, John"_s}, u"/d/a.csv"_s}, {{u"22"_s}, u"/d/bb.csv"_s}},
         "id\tname       \tSource Filename\t\r\n"
         "1 \tSmith, John\t/d/a.csv       \t\r\n"
         "22\t           \t/d/bb.csv      \t\r\n"},
        {"without it, quotes and other scripts as they are, an unchecked row widening its column",
         false,
         {{{u"say \"hi\""_s, u"\u00E9"_s}},
          {{u"3"_s, u"longer than all"_s}, u""_s, false},
          {{u""_s, u"x"_s}}},
         "id      \tname           \t\r\n"
         "say \"hi\"\t\xC3\xA9              \t\r\n"
         "        \tx              \t\r\n"},
    };
    for (const RecordsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fields are captioned "id" and "name"; withSource adds the "Source Filename" column
        // after them.
        FillRecords(list, {u"id"_s, u"name"_s}, c.withSource, c.rows);
        const QString path = folder.filePath(u"records.txt"_s);
        ASSERT_TRUE(save(path));
        EXPECT_EQ(testing::ReadAll(path), c.expected);
    }
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(TextExportTest, ProgressRunsFromOneToRestForAShortList) {
    FillList(list, kOneColumn, {{u"a"_s}, {u"b"_s, std::nullopt, false}, {u"c"_s}, {u"d"_s}});
    RecordingProgress progress;
    ASSERT_TRUE(save(folder.filePath(u"out.txt"_s), &progress));

    // Rows 1, 3 and 4 move the bar to i / n x 100; the unchecked row 2 leaves it alone.
    const std::vector<double> expected = {1, 10, 20, 25, 75, 100, 100, 0};
    // With n = 4, the written rows 1, 3 and 4 give 25, 75 and 100. They are preceded by 1, 10 and
    // 20 and followed by a final 100 and a reset to 0, eight values in all.
    const std::vector<double> values = progress.values();
    ASSERT_EQ(values.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(values[i], expected[i]) << "update " << i;
    }
    // The last caption resets the bar's text after "Done.".
    EXPECT_EQ(progress.captions(),
              QStringList({u"Writing file: out.txt"_s, u"Writing file: out.txt"_s,
                           u"Writing file: out.txt"_s, u"Done."_s, u"Progress Bar"_s}));
}

TEST_F(TextExportTest, LongListsCountEveryThousandRowsAndAddTheQuotientToTheBar) {
    struct LongCase {
        qsizetype rows;
        qsizetype uncheckedRow;  // 1-based, 0 for none
        QStringList countedCaptions;
    };
    // In the 2500-row case row 2000 is unchecked, so no caption reports 2000 and only the 1000
    // count appears; 1999 rows reach only one thousand.
    const LongCase cases[] = {
        {1999, 0, {u"Writing file: out.txt (1000)"_s}},
        {4000,
         0,
         {u"Writing file: out.txt (1000)"_s, u"Writing file: out.txt (2000)"_s,
          u"Writing file: out.txt (3000)"_s, u"Writing file: out.txt (4000)"_s}},
        {2500, 2000, {u"Writing file: out.txt (1000)"_s}},
    };
    for (const LongCase& c : cases) {
        SCOPED_TRACE(c.rows);
        std::vector<TableRow> rows;
        for (qsizetype i = 1; i <= c.rows; ++i) {
            rows.push_back({QString::number(i), std::nullopt, i != c.uncheckedRow});
        }
        FillList(list, kOneColumn, rows);
        RecordingProgress progress;
        ASSERT_TRUE(save(folder.filePath(u"out.txt"_s), &progress));

        QStringList counted;
        for (const QString& caption : progress.captions()) {
            // Only the counted captions end in a closing parenthesis; the plain "Writing file"
            // captions and the closing ones do not.
            if (caption.endsWith(u')')) {
                counted.append(caption);
            }
        }
        EXPECT_EQ(counted, c.countedCaptions);

        // After 1, 10 and 20 comes one value per written row, then 100 and 0.
        const std::vector<double> values = progress.values();
        // The unchecked row makes no update, so there is one value fewer.
        const qsizetype written = c.uncheckedRow ? c.rows - 1 : c.rows;
        ASSERT_EQ(qsizetype(values.size()), 3 + written + 2);
        // Integer division gives q = 0 for 1999 rows, 1 for 2500 and 2 for 4000. So with 4000
        // rows, row i expects (2 + i) / 4000 x 100, and the last row gives 100.05 rather than 100.
        const double q = double(c.rows / 2000);
        size_t next = 3;
        for (qsizetype i = 1; i <= c.rows; ++i) {
            if (i != c.uncheckedRow) {
                ASSERT_DOUBLE_EQ(values[next++], (q + double(i)) / double(c.rows) * 100.0)
                    << "row " << i;
            }
        }
        // After the value of the last written row comes the 100 set at the end.
        EXPECT_DOUBLE_EQ(values[next], 100);
        EXPECT_DOUBLE_EQ(values.back(), 0);
    }
}

TEST_F(TextExportTest, AnExistingFileIsReplacedWholeAndKeepsItsPermissions) {
    // The 5000-byte old content is far longer than the new output, so any leftover tail would show
    // in the read-back.
    const QString path = folder.write(u"out.txt"_s, QByteArray(5000, 'o'));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    FillList(list, kOneColumn, {{u"new"_s}});
    ASSERT_TRUE(save(path));
    EXPECT_EQ(testing::ReadAll(path), "Results\t\r\nnew    \t\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mode bits of the replaced file match those set before the save.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Only out.txt remains, so no side file is left in the folder after the replacement.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({u"out.txt"_s}));
}

TEST_F(TextExportTest, ALinkStaysALinkAndTheFileItPointsToIsReplaced) {
    // The target sits in a subfolder and its old contents are longer than the new output, so a
    // missing truncation would show.
    const QString target = folder.write(u"data/real.txt"_s, "old contents that are longer");
    const QString link = folder.filePath(u"link.txt"_s);
    ASSERT_TRUE(QFile::link(target, link));
    FillList(list, kOneColumn, {{u"x"_s}});
    ASSERT_TRUE(save(link));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
    // The new bytes land in the target, not in a file that takes the link's place.
    EXPECT_EQ(testing::ReadAll(target), "Results\t\r\nx      \t\r\n");
}

TEST_F(TextExportTest, AFifoIsWrittenDirectlyAndStaysAFifo) {
    const QString path = folder.filePath(u"pipe"_s);
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
    // Held open for reading and writing, so that the export's open does not wait for a
    // reader and the test can read what arrived without blocking.
    const int reader = ::open(name.constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    FillList(list, kOneColumn, {{u"ab"_s}});
    EXPECT_TRUE(save(path));
    char bytes[256] = {};
    // One nonblocking read takes whatever the export left in the pipe; a failed read returns -1,
    // which qMax turns into an empty array.
    const ssize_t got = ::read(reader, bytes, sizeof bytes);
    ::close(reader);
    EXPECT_EQ(QByteArray(bytes, int(qMax<ssize_t>(got, 0))), "Results\t\r\nab     \t\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(name.constData(), &info), 0);
    // The path still names a FIFO, so the export did not replace it with a regular file.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(TextExportTest, AFullDeviceReportsTheWriteOnceAndStaysADevice) {
    struct stat before {};
    // Skips where the path is missing or is not a character device.
    if (::stat("/dev/full", &before) != 0 || !S_ISCHR(before.st_mode)) {
        GTEST_SKIP() << "no /dev/full on this machine";
    }
    FillList(list, kOneColumn, {{u"a"_s}});
    RecordingProgress progress;
    EXPECT_FALSE(save(u"/dev/full"_s, &progress));
    // The failing write is reported exactly once, although writes to this device keep failing.
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].location, u"Main.SaveAlignedText"_s);
    EXPECT_EQ(errors.reports[0].line, 118);
    EXPECT_TRUE(errors.reports[0].description.contains(u"/dev/full"_s));
    // "Done." is never shown after a failed write.
    EXPECT_FALSE(progress.captions().contains(u"Done."_s));
    struct stat after {};
    ASSERT_EQ(::stat("/dev/full", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    // The device number is unchanged after the save, so the device node was written in place, not
    // replaced.
    EXPECT_EQ(after.st_rdev, before.st_rdev);
}

TEST_F(TextExportTest, AFileThatCannotBeCreatedIsReportedOnceAndTheBarIsReset) {
    // Each path fails at creation: one leads through a folder that does not exist, and the other
    // names a folder.
    const QString cases[] = {
        folder.filePath(u"missing/out.txt"_s),  // the folder does not exist
        folder.path(),                          // a folder, not a file
    };
    FillList(list, kOneColumn, {{u"a"_s}, {u"b"_s}, {u"c"_s}});
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        // Reports are cleared per case so the exactly-once check applies to this path alone.
        errors.reports.clear();
        RecordingProgress progress;
        EXPECT_FALSE(save(path, &progress));
        ASSERT_EQ(errors.reports.size(), 1u);
        EXPECT_EQ(errors.reports[0].location, u"Main.SaveAlignedText"_s);
        EXPECT_EQ(errors.reports[0].line, 106);
        EXPECT_TRUE(errors.reports[0].description.contains(path));
        EXPECT_FALSE(progress.captions().contains(u"Done."_s));
        ASSERT_FALSE(progress.updates.empty());
        // Even a failed save ends with the bar at 0 and its caption reset.
        EXPECT_EQ(progress.values().back(), 0);
        EXPECT_EQ(progress.captions().back(), u"Progress Bar"_s);
    }
    // The export does not create missing parent folders.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(u"missing"_s)));
}

TEST_F(TextExportTest, AFailedExportLeavesTheOldFileAsItWas) {
    const QByteArray old = "the file that was there\r\n";
    const QString path = folder.write(u"out.txt"_s, old);
    std::vector<TableRow> rows;
    // 40000 lines of about 40 bytes each are far more than the 100 KB the fake disk allows, so the
    // failure comes while rows are being written.
    for (int i = 0; i < 40000; ++i) {
        rows.push_back({u"a result line of some length, number "_s + QString::number(i)});
    }
    FillList(list, kOneColumn, rows);
    {
        // The disk fills after 100 KB of the replacement.
        FakeFileSystem files;
        files.fillDiskAfter(folder.path(), 100 * 1024);
        const FileSystemOverride installed(files);
        EXPECT_FALSE(save(path));
        EXPECT_EQ(files.openCount(), 0);
    }
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].line, 116);  // the write of a row
    // The message names the path and gives the system's text for a full disk.
    EXPECT_EQ(errors.reports[0].description,
              u"Cannot write to the file "_s + path + u": No space left on device"_s);
    // The old content is intact and no hidden file is left beside it, so the partial output never
    // reached out.txt.
    EXPECT_EQ(testing::ReadAll(path), old);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({u"out.txt"_s}));
}

TEST_F(TextExportTest, ATableChangedByAnotherCommandMeanwhileIsNotSavedHalfWay) {
    const QByteArray old = "old\r\n";
    const QString path = folder.write(u"out.txt"_s, old);
    struct ChangeCase {
        const char* name;
        std::function<void(RowList&)> change;
    };
    const ChangeCase cases[] = {
        {"cleared", [](RowList& l) { l.clearRows(); }},
        {"rows removed",
         [](RowList& l) {
             l.removeRowsAt({0, 1});
         }},
        {"rows appended", [](RowList& l) { l.appendRow(u"late"_s); }},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        FillList(list, kOneColumn, {{u"a"_s}, {u"b"_s}, {u"c"_s}, {u"d"_s}});
        errors.reports.clear();
        // Resetting the count makes the yield numbers in the comment below hold for each case.
        events.count = 0;
        // Yields 1-2 start the bar, 3-6 visit the cells for the widths, 7-8 move the bar,
        // 9 is the caption line, 10-11 move the bar; 12-15 belong to the first row.
        events.onYield = [&](int count) {
            // Yield 13 falls inside the first row, after the caption line and the bar moves, so
            // the change arrives mid-write.
            if (count == 13) {
                c.change(list);
            }
        };
        RecordingProgress progress;
        EXPECT_FALSE(save(path, &progress));
        // Cleared before the next case, so this case's hook is not called again.
        events.onYield = nullptr;
        ASSERT_EQ(errors.reports.size(), 1u);
        // Either of two report sites is accepted, depending on where the export notices the
        // change.
        EXPECT_TRUE(errors.reports[0].line == 112 || errors.reports[0].line == 118);
        EXPECT_TRUE(errors.reports[0].description.contains(u"changed"_s));
        // The changed table leaves the existing file as it was.
        EXPECT_EQ(testing::ReadAll(path), old);
        EXPECT_EQ(progress.captions().back(), u"Progress Bar"_s);
    }
}

TEST_F(TextExportTest, CheckMarksChangedMeanwhileAreTakenAsTheExportReachesTheRow) {
    const QString path = folder.filePath(u"out.txt"_s);
    FillList(list, kOneColumn, {{u"a"_s}, {u"b"_s}, {u"c"_s}});
    // Without a bar, yields 1-3 visit the cells for the widths and 4 is the caption line.
    events.onYield = [&](int count) {
        if (count == 4) {
            // Index 2 is the third row, "c"; it is unchecked after the widths are taken, so it is
            // left out of the output. The width stays 7, the caption's, either way.
            list.setChecked(2, false);
        }
    };
    // A changed check mark is not counted as a changed table, so the save succeeds.
    EXPECT_TRUE(save(path));
    EXPECT_TRUE(errors.reports.empty());
    EXPECT_EQ(testing::ReadAll(path), "Results\t\r\na      \t\r\nb      \t\r\n");
}

}  // namespace
}  // namespace tallowin
