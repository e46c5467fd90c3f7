/*
 * Tests the path helpers: taking the name after the last separator, turning native name bytes into
 * a QString and back without loss, refusing strings that name no file, showing escaped bytes for
 * display, and finding a file by its exact bytes. Bytes that are not valid UTF-8 are held in the
 * string as one unit each, 0xDC00 plus the byte, and only those units turn back into raw bytes.
 */
#include <gtest/gtest.h>

#include "core/paths.h"
#include "support/qtprinters.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

// The separator depends on the style: Posix does not split at a backslash, and a trailing
// separator gives an empty name.
TEST(GetFilenameFromPath, TakesTheTextAfterTheLastSeparator) {
    EXPECT_EQ(GetFilenameFromPath(u"D:\\data\\a.csv"_s, PathStyle::Windows), u"a.csv"_s);
    EXPECT_EQ(GetFilenameFromPath(u"a.csv"_s, PathStyle::Windows), u"a.csv"_s);
    EXPECT_EQ(GetFilenameFromPath(u"D:\\data\\"_s, PathStyle::Windows), u""_s);
    EXPECT_EQ(GetFilenameFromPath(u"/data/sub/b.txt"_s, PathStyle::Posix), u"b.txt"_s);
    EXPECT_EQ(GetFilenameFromPath(u"/data/"_s, PathStyle::Posix), u""_s);
    EXPECT_EQ(GetFilenameFromPath(u"back\\slash.csv"_s, PathStyle::Posix), u"back\\slash.csv"_s);
}

// Every byte string a name can be comes back byte for byte, and the path holds what the
// bytes spell where they are valid UTF-8.
TEST(PathFromNativeBytes, KeepsEveryByteAndGivesItBack) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString path;
    };
    // Each invalid byte becomes its own unit, so 0xE9 becomes U+DCE9. Even the UTF-8 encoding of
    // an escape unit (ED B3 A9) is escaped byte by byte, so decoding a path never yields a unit
    // that could be read back as a kept byte.
    const Case cases[] = {
        {"plain", "/data/a.csv", u"/data/a.csv"_s},
        {"UTF-8", "/d/caf\xC3\xA9.csv", u"/d/caf\u00e9.csv"_s},
        {"four-byte UTF-8", "\xF0\x9F\x98\x80", u"\U0001F600"_s},
        {"Latin-1", "/d/caf\xE9.csv", u"/d/caf\xDCE9.csv"_s},
        {"every high byte alone", "\x80\xFF", u"\xDC80\xDCFF"_s},
        {"a cut sequence", "\xE6\x97", u"\xDCE6\xDC97"_s},
        {"an overlong form", "\xC0\xAF", u"\xDCC0\xDCAF"_s},
        {"an encoded surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"_s},
        {"the escape's own encoding", "\xED\xB3\xA9", u"\xDCED\xDCB3\xDCA9"_s},
        {"control characters and ?", "a?\t\n\r\x1B", u"a?\t\n\r\u001B"_s},
        {"empty", "", u""_s},
    };
    for (const Case& c : cases) {
        const QString path = PathFromNativeBytes(c.bytes);
        EXPECT_EQ(path, c.path) << c.name;
        // The round trip must return exactly the input bytes, including the empty name.
        EXPECT_EQ(NativePathBytes(path), std::optional<QByteArray>(c.bytes)) << c.name;
    }
}

TEST(NativePathBytes, RefusesWhatNamesNoFile) {
    const QString cases[] = {
        u"/a\u0000b"_s,  // NUL ends a name for the system
        u"/a\xD800"
        u"b"_s,         // a lone high surrogate
        u"/a\xDC7F"_s,  // below the kept bytes: an ASCII byte is never kept so
        u"/a\xDFFF"_s,  // above them
        u"/a\xD83D"_s,  // a pair cut at the end
    };
    for (const QString& path : cases) {
        EXPECT_EQ(NativePathBytes(path), std::nullopt) << path.toUtf8().toStdString();
        // Each refused string gets a description beginning "Not a file name (".
        EXPECT_TRUE(DescribeUnnamablePath(path).startsWith(u"Not a file name ("_s));
    }
}

// Kept bytes are shown as the Windows-1252 characters they spell: 0x80 as the euro sign, 0x9F as
// capital Y with diaeresis, and 0x81, which has no such character, as U+0081. Lone surrogates
// outside the kept range are shown as U+FFFD.
TEST(ShownPath, ShowsKeptBytesAsWindows1252) {
    struct Case {
        QString path;
        QString shown;
    };
    const Case cases[] = {
        {u"/d/a.csv"_s, u"/d/a.csv"_s},
        {u"/d/caf\xDCE9.csv"_s, u"/d/caf\u00e9.csv"_s},
        {u"\xDC80\xDC9F\xDC81"_s, u"\u20ac\u0178\u0081"_s},
        {u"\U0001F600/\xDCFF"_s, u"\U0001F600/\u00ff"_s},
        {u"a\xD800"
         u"b\xDC00"_s,
         u"a\uFFFDb\uFFFD"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShownPath(c.path), c.shown);
    }
}

// The file is named by the single byte 0xE9, so only its escaped path finds it. The UTF-8 spelling
// names other bytes, and a trailing NUL makes the path unnamable, so both give false.
TEST(FileExists, FindsAFileByItsExactBytes) {
    testing::TempFolder folder;
    const QString latin1 = folder.writeNamed("caf\xE9.csv", "x");
    const QString utf8Spelling = folder.path() + u"/caf\u00e9.csv"_s;
    EXPECT_TRUE(FileExists(latin1));
    EXPECT_FALSE(FileExists(utf8Spelling));
    EXPECT_FALSE(FileExists(latin1 + QChar(0)));
}

}  // namespace
}  // namespace tallowin
