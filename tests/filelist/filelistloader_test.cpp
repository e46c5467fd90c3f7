#include <gtest/gtest.h>

#include <QStringList>

#include "core/listviewmodel.h"
#include "filelist/filelistloader.h"
#include "support/fakes.h"
#include "support/resulttable.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::RowTexts;

using testing::FakePlatform;
using testing::TempFolder;

TEST(ParseFileListText, LineEndsAndBareLineFeeds) {
    struct Case {
        const char* name;
        QString text;
        QStringList paths;
    };
    const Case cases[] = {
        {"CR LF",
         u"C:\\test\\1.txt\r\nC:\\test\\2.txt\r\n"_s,
         {u"C:\\test\\1.txt"_s, u"C:\\test\\2.txt"_s}},
        {"a final bare LF adds no row",
         u"/home/user/lists/1.txt\n/home/user/lists/2.txt\n"_s,
         {u"/home/user/lists/1.txt"_s, u"/home/user/lists/2.txt"_s}},
        {"lone CR", u"/a.csv\r/b.csv"_s, {u"/a.csv"_s, u"/b.csv"_s}},
        {"no final line end", u"/a.csv\r\n/b.csv"_s, {u"/a.csv"_s, u"/b.csv"_s}},
        {"mixed", u"/a\r\n/b\n/c\r/d"_s, {u"/a"_s, u"/b"_s, u"/c"_s, u"/d"_s}},
        {"empty lines are skipped", u"\r\n/a\r\n\r\n\n\r/b\r\n\r\n"_s, {u"/a"_s, u"/b"_s}},
        {"LF before CR", u"/a\n\r/b"_s, {u"/a"_s, u"/b"_s}},
        {"nothing trimmed", u"  /a b.csv \t\r\n"_s, {u"  /a b.csv \t"_s}},
        {"a line of blanks is a path", u"/a\n \n\t\n"_s, {u"/a"_s, u" "_s, u"\t"_s}},
        {"empty text", QString(), {}},
        {"one line end", u"\r\n"_s, {}},
        {"only line ends", u"\n\n\r\r\n"_s, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseFileListText(c.text), c.paths) << c.name;
    }
}

TEST(LoadFileListFromTextFile, DecodesTheFileByItsOwnMark) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList rows;
    };
    const Case cases[] = {
        {"UTF-8 with mark",
         QByteArray("\xEF\xBB\xBF/data/caf\xC3\xA9.csv\r\n/data/b.csv\r\n"),
         {u"/data/caf\u00e9.csv"_s, u"/data/b.csv"_s}},
        {"UTF-16LE with mark and a final LF",
         QByteArray("\xFF\xFE/\0\xE9\0.\0c\0s\0v\0\n\0", 16),
         {u"/\u00e9.csv"_s}},
        {"UTF-8 without mark", QByteArray("/d/\xE6\x97\xA5.csv\r\n"), {u"/d/\u65e5.csv"_s}},
        {"Windows-1252 bytes", QByteArray("/d/caf\xE9.csv\r\n"), {u"/d/caf\u00e9.csv"_s}},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        FakePlatform fake;
        ListViewModel list;
        const QString listFile = folder.write(u"list.txt"_s, c.bytes);
        LoadFileListFromTextFile(fake.platform, list, listFile);
        EXPECT_EQ(RowTexts(list), c.rows) << c.name;
        EXPECT_TRUE(fake.dialogs.shown.empty()) << c.name;
    }
}

TEST(LoadFileListFromTextFile, AMissingListFileSaysFileNotFoundAndAddsNothing) {
    TempFolder folder;
    FakePlatform fake;
    ListViewModel list;
    list.appendRow(u"/kept.csv"_s);

    LoadFileListFromTextFile(fake.platform, list, folder.filePath(u"absent.txt"_s));

    EXPECT_EQ(RowTexts(list), QStringList{u"/kept.csv"_s});
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    EXPECT_EQ(fake.dialogs.shown[0].text, u"File not found"_s);
    EXPECT_EQ(fake.dialogs.shown[0].caption, fake.platform.shortTitle);
    EXPECT_EQ(fake.dialogs.shown[0].buttons, MessageButtons::Ok);
}

TEST(LoadFileListFromTextFile, AFolderGivenAsListFileFailsClearly) {
    TempFolder folder;
    FakePlatform fake;
    ListViewModel list;

    EXPECT_THROW(LoadFileListFromTextFile(fake.platform, list, folder.path()), Failure);
    EXPECT_TRUE(list.isEmpty());
}

}  // namespace
}  // namespace tallowin
