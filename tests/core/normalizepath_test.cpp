/*
 * Tests NormalizePath for Windows and Posix path styles, and FileExists against real entries in a
 * temporary folder, including a dangling link.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "core/paths.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

// Doubled backslashes are merged pairwise in one left-to-right pass, so three become two and four
// become two. A path is expected to start with exactly two backslashes when it starts with any, so
// "\x.csv" gains one and five leading backslashes drop to two. Forward slashes and empty input
// pass through unchanged.
TEST(NormalizePath, WindowsStyleCollapsesDoubledBackslashesInOnePass) {
    struct Case {
        QString path;
        QString normalized;
    };
    const Case cases[] = {
        {u"E:\\data\\a.csv"_s, u"E:\\data\\a.csv"_s},
        {u"C:\\\\a.csv"_s, u"C:\\a.csv"_s},
        {u"\\\\server\\share\\\\x.csv"_s, u"\\\\server\\share\\x.csv"_s},
        {u"C:\\a\\\\\\b.csv"_s, u"C:\\a\\\\b.csv"_s},
        {u"C:\\a\\\\\\\\b.csv"_s, u"C:\\a\\\\b.csv"_s},
        {u"\\x.csv"_s, u"\\\\x.csv"_s},
        {u"\\\\\\\\\\server\\x.csv"_s, u"\\\\server\\x.csv"_s},
        {u"D:\\\\"_s, u"D:\\"_s},
        {u"/not/windows//style"_s, u"/not/windows//style"_s},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormalizePath(c.path, PathStyle::Windows), c.normalized) << c.path.toStdString();
    }
}

// Every run of slashes, the leading one included, becomes a single slash, while backslashes are
// left as they are.
TEST(NormalizePath, PosixStyleMakesEveryRunOfSlashesOne) {
    struct Case {
        QString path;
        QString normalized;
    };
    const Case cases[] = {
        {u"/data/a.csv"_s, u"/data/a.csv"_s},
        {u"/data//a.csv"_s, u"/data/a.csv"_s},
        {u"//a.csv"_s, u"/a.csv"_s},
        {u"///srv///x//y.csv"_s, u"/srv/x/y.csv"_s},
        {u"relative//b.csv"_s, u"relative/b.csv"_s},
        {u"/caf\u00e9//\u65e5.csv"_s, u"/caf\u00e9/\u65e5.csv"_s},
        {u"C:\\\\a.csv"_s, u"C:\\\\a.csv"_s},
        {u"/"_s, u"/"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormalizePath(c.path, PathStyle::Posix), c.normalized) << c.path.toStdString();
    }
}

TEST(FileExists, TrueForExistingFilesAndFoldersAndNeverFails) {
    testing::TempFolder folder;
    const QString file = folder.write(u"a.csv"_s, "x");
    ASSERT_TRUE(QFile::link(folder.filePath(u"nowhere"_s), folder.filePath(u"dangling"_s)));

    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(FileExists(folder.path()));
    EXPECT_FALSE(FileExists(folder.filePath(u"absent.csv"_s)));
    // A link whose target is absent counts as missing. The empty path, a path below a file and an
    // overlong name all give false rather than an error.
    EXPECT_FALSE(FileExists(folder.filePath(u"dangling"_s)));
    EXPECT_FALSE(FileExists(QString()));
    EXPECT_FALSE(FileExists(file + u"/below-a-file"_s));
    EXPECT_FALSE(FileExists(u"/"_s + QString(10000, u'x')));
}

}  // namespace
}  // namespace tallowin
