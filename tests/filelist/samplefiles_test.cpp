/*
 * Tests the reversible scrambling of text and the recording and loading of the program's sample
 * files. Judging by the worked cases, ScrambleText adds the key's character codes, repeating the
 * key, to the text's UTF-8 bytes, subtracts 255 from any sum above 255, and shows each result byte
 * as its Windows-1252 character. RecordSampleFiles lists the Samples folder under the platform's
 * program folder, joins the full paths with bars and stores them scrambled under the "Snapshot"
 * setting. LoadSampleFiles reads that setting back, adds files that still exist and are not yet in
 * the list, asks the user each time whether to open the folder, and opens it on Yes; the recording
 * must come first for anything to load.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUrl>

#include "core/rowlist.h"
#include "filelist/samplefiles.h"
#include "support/fakes.h"
#include "support/resulttable.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::RowTexts;

using testing::FakePlatform;
using testing::TempFolder;

// Since the wrap subtracts 255, sums from 256 to 510 become 1 to 255, and a sum of 255 or less is
// at least the key character's code, so no result is zero.
TEST(ScrambleText, AddsTheKeyCodesAndWrapsBy255) {
    struct Case {
        const char* name;
        QString text;
        QString scrambled;
    };
    const Case cases[] = {
        // 'a' 97 + 'm' 109 = 206, shown as its Windows-1252 character.
        {"ASCII", u"a"_s, u"\u00ce"_s},
        // ' ' 32 + 'm' 109 = 141, an undefined Windows-1252 byte kept as U+008D.
        {"undefined byte", u" "_s, u"\u008d"_s},
        // '!' 33 + 'm' 109 = 142, Windows-1252 0x8E.
        {"Windows-1252 range", u"!"_s, u"\u017d"_s},
        // "e-acute" is C3 A9: 195 + 'm' 109 = 304 - 255 = 49; 169 + 'o' 111 = 280 - 255 = 25.
        {"wraps past 255", u"\u00e9"_s, u"1\u0019"_s},
        // The ninth character is scrambled with the key's first letter again.
        {"key repeats", u"AAAAAAAAA"_s,
         QString(QChar(65 + 'm')) + QChar(65 + 'o') + QChar(65 + 's') + QChar(65 + 's') +
             QChar(65 + 'g') + QChar(65 + 'r') + QChar(65 + 'i') + QChar(65 + 'n') +
             QChar(65 + 'm')},
        {"empty", QString(), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScrambleText(c.text, kScrambleKey), c.scrambled) << c.name;
    }
}

TEST(ScrambleText, RoundTripsAnyText) {
    QString everyLatin1;
    // The loop starts at 1, so NUL is left out of the input, while every other Latin-1 code is
    // included.
    for (char16_t code = 1; code < 256; ++code) {
        everyLatin1.append(QChar(code));
    }
    const QString texts[] = {
        u"/opt/tallowin/Samples/a.csv|/opt/tallowin/Samples/b.csv"_s,
        everyLatin1,
        u"/home/j\u00fcrgen/\u65e5\u672c\u8a9e/\U0001F600.csv"_s,
        QString(40000, u'x') + u"|"_s + QString(40000, u'\u00fe'),
        u"~~~~~~~~"_s,
    };
    for (const QString& text : texts) {
        const QString scrambled = ScrambleText(text, kScrambleKey);
        // A scrambled text never holds NUL, which follows from the wrap by 255.
        EXPECT_FALSE(scrambled.contains(QChar(0))) << text.left(40).toStdString();
        EXPECT_EQ(UnscrambleText(scrambled, kScrambleKey), text) << text.left(40).toStdString();
    }
}

class SampleFilesTest : public ::testing::Test {
protected:
    // The platform's program folder points at a temporary folder, so the recorder and loader both
    // work inside that folder's Samples.
    SampleFilesTest() { fake.platform.programFolder = program.path(); }

    // Gives the absolute path the recorder is expected to store for a sample.
    QString sample(const QString& name) { return program.path() + u"/Samples/"_s + name; }

    TempFolder program;
    FakePlatform fake;
};

TEST_F(SampleFilesTest, RecordsTheFolderListingJoinedByBars) {
    program.write(u"Samples/b.csv"_s, "b");
    program.write(u"Samples/a.csv"_s, "a");
    program.write(u"Samples/deeper/c.csv"_s, "c");

    RecordSampleFiles(fake.platform);

    const QString stored = fake.settings.values.value(u"Snapshot"_s);
    // The stored text must differ from the plain joined paths, showing it was scrambled.
    EXPECT_NE(stored, sample(u"a.csv"_s) + u"|"_s + sample(u"b.csv"_s));
    // Only the files directly in Samples are recorded, sorted, with b.csv written first but listed
    // second; "deeper/c.csv" is left out.
    EXPECT_EQ(UnscrambleText(stored, u"mossgrin"_s),
              sample(u"a.csv"_s) + u"|"_s + sample(u"b.csv"_s));
}

TEST_F(SampleFilesTest, AMissingSamplesFolderRecordsAnEmptyList) {
    RecordSampleFiles(fake.platform);

    // With no Samples folder, the setting is still written, with an empty value.
    ASSERT_TRUE(fake.settings.values.contains(u"Snapshot"_s));
    EXPECT_TRUE(fake.settings.values.value(u"Snapshot"_s).isEmpty());
}

TEST_F(SampleFilesTest, LoadingTwiceAddsTheRecordedFilesOnceAndAsksBothTimes) {
    program.write(u"Samples/a.csv"_s, "a");
    program.write(u"Samples/b.txt"_s, "b");
    RecordSampleFiles(fake.platform);
    program.write(u"Samples/later.csv"_s, "added after the first start");
    RowList list;
    list.appendRow(sample(u"b.txt"_s));

    LoadSampleFiles(fake.platform, list);
    LoadSampleFiles(fake.platform, list);

    // later.csv, written after recording, is never loaded, since loading uses the snapshot and not
    // a new listing; b.txt, already in the list, is not added again, and the second load adds
    // nothing.
    EXPECT_EQ(RowTexts(list), (QStringList{sample(u"b.txt"_s), sample(u"a.csv"_s)}));
    const QStringList asked = fake.dialogs.messageTexts();
    EXPECT_EQ(asked, QStringList(2, kOpenSamplesQuestion));
    EXPECT_EQ(fake.dialogs.shown[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(fake.dialogs.shown[0].caption, fake.platform.shortTitle);
    // With no answer queued, neither question leads to the folder being opened.
    EXPECT_TRUE(fake.shell.opened.empty());
}

TEST_F(SampleFilesTest, DeletedSamplesAreSkippedAndYesOpensTheFolder) {
    program.write(u"Samples/a.csv"_s, "a");
    program.write(u"Samples/gone.csv"_s, "g");
    RecordSampleFiles(fake.platform);
    ASSERT_TRUE(QFile::remove(sample(u"gone.csv"_s)));
    fake.dialogs.answers.enqueue(MessageAnswer::Yes);
    RowList list;

    LoadSampleFiles(fake.platform, list);

    // gone.csv was recorded but then deleted, so it is skipped when loading.
    EXPECT_EQ(RowTexts(list), QStringList{sample(u"a.csv"_s)});
    ASSERT_EQ(fake.shell.opened.size(), 1u);
    // Comparing through QDir makes the check independent of how the opened URL spells the path.
    EXPECT_EQ(QDir(fake.shell.opened[0].toLocalFile()), QDir(program.path() + u"/Samples"_s));
}

TEST_F(SampleFilesTest, NothingRecordedAddsNothingButStillAsks) {
    RowList list;

    // Nothing was ever recorded, so the setting is missing, yet the question is still asked.
    LoadSampleFiles(fake.platform, list);

    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(fake.dialogs.messageTexts(), QStringList{kOpenSamplesQuestion});
}

}  // namespace
}  // namespace tallowin
