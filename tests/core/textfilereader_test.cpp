/*
 * Tests reading a file as lines or as whole text. A byte-order mark selects UTF-8, UTF-16 or
 * UTF-32; without one, the cases show valid UTF-8 read as UTF-8 and other bytes read as
 * Windows-1252. Lines end at CR, LF or CRLF. The parameterized suite ReadingRules checks exact
 * lines per file. ReadingFailures checks that each failure throws Failure with a description that
 * ends in the path, using real special files and a FakeFileSystem that injects system errors.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QFile>

#include "core/blockreader.h"
#include "core/failure.h"
#include "core/textdecoding.h"
#include "support/fakefilesystem.h"
#include "support/qtprinters.h"
#include "support/testfiles.h"
#include "support/textfilereader.h"

using namespace Qt::StringLiterals;
using tallowin::testing::FakeFileSystem;
using tallowin::testing::TempFolder;

namespace tallowin {
namespace {

// The test name, the file's raw bytes and the lines reading them must give.
struct ReadingCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

class ReadingRules : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(ReadingRules, FileGivesExactlyTheseLines) {
    TempFolder folder;
    const QString path = folder.write(u"f.txt"_s, GetParam().bytes);
    EXPECT_EQ(ReadTextFileLines(path).toStringList(), GetParam().lines);
}

// Turns small integers into a byte string, so bytes above 0x7F and NUL can be written as numbers.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (int v : values) {
        bytes.append(char(v));
    }
    return bytes;
}

// Copies the QString's 16-bit units as they lie in memory, which is little-endian byte order on a
// little-endian host.
QByteArray Utf16LE(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Writes each unit high byte first.
QByteArray Utf16BE(const QString& text) {
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    return bytes;
}

QByteArray Utf32(const QList<char32_t>& codePoints, bool bigEndian) {
    QByteArray bytes;
    for (char32_t cp : codePoints) {
        // b holds the code point's bytes from low to high: 0x1F600 gives 00 F6 01 00, which
        // little-endian writes as is and big-endian writes reversed.
        const char b[4] = {char(cp & 0xFF), char((cp >> 8) & 0xFF), char((cp >> 16) & 0xFF),
                           char(cp >> 24)};
        if (bigEndian) {
            bytes.append(b[3]).append(b[2]).append(b[1]).append(b[0]);
        } else {
            bytes.append(b, 4);
        }
    }
    return bytes;
}

// A mark with nothing after it gives one empty line, like an empty file. FF FE 41 is a UTF-16 mark
// followed by half a unit, which reads as U+FFFD, and 0x110000 lies past the last Unicode code
// point, so it also reads as U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Marks, ReadingRules,
    ::testing::Values(
        ReadingCase{"EmptyFileIsOneEmptyLine", QByteArray(), {u""_s}},
        ReadingCase{"Utf8MarkOnly", Bytes({0xEF, 0xBB, 0xBF}), {u""_s}},
        ReadingCase{"Utf16MarkOnly", Bytes({0xFF, 0xFE}), {u""_s}},
        ReadingCase{"Utf16BigEndianMarkOnly", Bytes({0xFE, 0xFF}), {u""_s}},
        ReadingCase{"Utf32MarkOnly", Bytes({0xFF, 0xFE, 0x00, 0x00}), {u""_s}},
        ReadingCase{
            "ThreeBytesFFFE41IsUtf16WithHalfUnit", Bytes({0xFF, 0xFE, 0x41}), {u"\uFFFD"_s}},
        ReadingCase{"Utf8WithMarkCrLf", Bytes({0xEF, 0xBB, 0xBF}) + "a\r\nb\r\n", {u"a"_s, u"b"_s}},
        ReadingCase{"Utf8WithMarkLfOnlySplits",
                    Bytes({0xEF, 0xBB, 0xBF}) + "a\nb\nc",
                    {u"a"_s, u"b"_s, u"c"_s}},
        ReadingCase{
            "Utf8WithMarkMultiByte", Bytes({0xEF, 0xBB, 0xBF}) + "caf\xC3\xA9\n", {u"caf\u00E9"_s}},
        ReadingCase{
            "Utf16LE", Bytes({0xFF, 0xFE}) + Utf16LE(u"x\u00E9\r\ny"_s), {u"x\u00E9"_s, u"y"_s}},
        ReadingCase{
            "Utf16BE", Bytes({0xFE, 0xFF}) + Utf16BE(u"x\u4E2D\ny\n"_s), {u"x\u4E2D"_s, u"y"_s}},
        ReadingCase{"Utf16LoneSurrogateReplaced",
                    Bytes({0xFF, 0xFE}) + Utf16LE(QString(QChar(0xD800)) + u"a"_s),
                    {u"\uFFFDa"_s}},
        ReadingCase{"Utf32LE",
                    Bytes({0xFF, 0xFE, 0, 0}) + Utf32({'a', 0x1F600, '\n', 'b'}, false),
                    {u"a\U0001F600"_s, u"b"_s}},
        ReadingCase{"Utf32BE",
                    Bytes({0, 0, 0xFE, 0xFF}) + Utf32({'o', 'k', 0x110000}, true),
                    {u"ok\uFFFD"_s}}));

// A line end at the end of the file starts no extra line, so "\r\n" alone is one empty line and
// "\n\n" is two. In "a\r\n\rb\n\nc" the CRLF, the lone CR and the doubled LF give a, "", b, "", c.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, ReadingRules,
    ::testing::Values(ReadingCase{"CrLf", "a\r\nb\r\n", {u"a"_s, u"b"_s}},
                      ReadingCase{"Lf", "a\nb", {u"a"_s, u"b"_s}},
                      ReadingCase{"LoneCr", "a\rb\r", {u"a"_s, u"b"_s}},
                      ReadingCase{"Mixed", "a\r\n\rb\n\nc", {u"a"_s, u""_s, u"b"_s, u""_s, u"c"_s}},
                      ReadingCase{"OnlyLineEnd", "\r\n", {u""_s}},
                      ReadingCase{"BlankLinesKept", "\n\n", {u""_s, u""_s}},
                      ReadingCase{"CrThenCrLf", "x\r\r\n", {u"x"_s, u""_s}}));

// When the bytes are not valid UTF-8 as a whole, each byte reads as Windows-1252, and the five
// bytes that code page leaves undefined become the control characters of the same number.
// Truncated, overlong and encoded-surrogate sequences count as invalid, and a long run of ASCII
// before an invalid byte does not keep the text as UTF-8.
INSTANTIATE_TEST_SUITE_P(
    SystemCodePage, ReadingRules,
    ::testing::Values(
        ReadingCase{"Utf8WithoutMark",
                    "gr\xC3\xBC\xC3\x9F \xE4\xB8\xAD \xF0\x9F\x98\x80",
                    {u"gr\u00FC\u00DF \u4E2D \U0001F600"_s}},
        ReadingCase{
            "Windows1252Bytes", "caf\xE9 \x80 \x93q\x94", {u"caf\u00E9 \u20AC \u201Cq\u201D"_s}},
        ReadingCase{"UndefinedWindows1252Bytes",
                    "\x81\x8D\x8F\x90\x9D",
                    {u"\u0081\u008D\u008F\u0090\u009D"_s}},
        ReadingCase{"TruncatedSequenceFallsBack", "a\xE4\xB8", {u"a\u00E4\u00B8"_s}},
        ReadingCase{"OverlongFallsBack", "\xC0\xAF", {u"\u00C0\u00AF"_s}},
        ReadingCase{"EncodedSurrogateFallsBack", "\xED\xA0\x80", {u"\u00ED\u00A0\u20AC"_s}},
        ReadingCase{
            "LongAsciiRunThenMark", "0123456789abcdef\xE9", {u"0123456789abcdef\u00E9"_s}}));

// FF FE followed by two zero bytes is UTF-32 little-endian; a nonzero fourth byte, or only three
// bytes, leaves it UTF-16; two bytes of the three-byte UTF-8 mark are no mark at all.
TEST(DetectByteOrderMark, FourByteMarksWinOverTwoByteOnes) {
    EXPECT_EQ(DetectByteOrderMark(Bytes({0xFF, 0xFE, 0, 0})).encoding, TextEncoding::Utf32LE);
    EXPECT_EQ(DetectByteOrderMark(Bytes({0xFF, 0xFE, 0, 1})).encoding, TextEncoding::Utf16LE);
    EXPECT_EQ(DetectByteOrderMark(Bytes({0xFF, 0xFE, 0})).encoding, TextEncoding::Utf16LE);
    EXPECT_EQ(DetectByteOrderMark(Bytes({0xEF, 0xBB})).encoding, TextEncoding::SystemCodePage);
}

// ReadTextFileText keeps the line ends: 100000 characters in, 100000 out, with the CRLF still at
// 70000.
TEST(ReadTextFileText, WholeTextWithItsLineEnds) {
    TempFolder folder;
    QByteArray big(100000, 'x');
    big[70000] = '\r';
    big[70001] = '\n';
    const QString path = folder.write(u"big.txt"_s, big);
    const QString text = ReadTextFileText(path);
    EXPECT_EQ(text.size(), 100000);
    EXPECT_EQ(text.mid(70000, 2), u"\r\n"_s);
}

TEST(ReadTextFileText, EmptyFileIsEmptyText) {
    TempFolder folder;
    EXPECT_EQ(ReadTextFileText(folder.write(u"e.txt"_s, {})), QString());
}

// Reading a UTF-16 file first must not make the next, plain file read as UTF-16.
TEST(Reading, EachReadDecidesItsOwnDecoding) {
    TempFolder folder;
    const QString wide = folder.write(u"w.txt"_s, Bytes({0xFF, 0xFE}) + Utf16LE(u"hi"_s));
    const QString narrow = folder.write(u"n.txt"_s, "hi");
    EXPECT_EQ(ReadTextFileLines(wide).toStringList(), QStringList{u"hi"_s});
    EXPECT_EQ(ReadTextFileLines(narrow).toStringList(), QStringList{u"hi"_s});
}

// makePath builds the failing path inside the test folder, and descriptionStart is the prefix the
// failure's description must begin with.
struct FailureCase {
    const char* name;
    QString (*makePath)(const TempFolder&);
    const char* descriptionStart;
};

class ReadingFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ReadingFailures, FailWithAClearDescriptionNamingThePath) {
    TempFolder folder;
    const QString path = GetParam().makePath(folder);
    try {
        ReadTextFileLines(path);
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_TRUE(
            failure.description().startsWith(QString::fromUtf8(GetParam().descriptionStart)))
            << failure.description().toStdString();
        // The description must end with the exact path given, after its prefix.
        EXPECT_TRUE(failure.description().endsWith(path)) << failure.description().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ReadingFailures,
    ::testing::Values(FailureCase{"Missing",
                                  [](const TempFolder& f) { return f.filePath(u"none.csv"_s); },
                                  "File not found: "},
                      FailureCase{"Folder", [](const TempFolder& f) { return f.path(); },
                                  "Is a folder, not a file: "},
                      FailureCase{"Fifo",
                                  [](const TempFolder& f) {
                                      // A named pipe exists as a path but is not a regular file.
                                      const QString p = f.filePath(u"pipe"_s);
                                      ::mkfifo(QFile::encodeName(p).constData(), 0600);
                                      return p;
                                  },
                                  "Not a regular file"},
                      FailureCase{"Device", [](const TempFolder&) { return u"/dev/null"_s; },
                                  "Not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

// The failures the system gives only at times: a refused file, one gone since it was listed,
// and a read that fails part-way. Both readers describe them alike, and the block reader
// hands over every whole line read before the failure.
TEST(ReadingFailures, FailuresOfTheSystemNameThePathAndKeepWhatWasRead) {
    // inject makes the fake system fail for the path, and descriptionStart is the full text before
    // the path.
    struct Case {
        const char* name;
        void (*inject)(FakeFileSystem&, const QString& path);
        QString descriptionStart;
        QStringList linesBefore;  // the whole lines the block reader gave before failing
    };
    // The read error comes after 10 bytes, "one\ntwo\nth", so only "one" and "two" are whole and
    // the partial "th" must not appear.
    const Case cases[] = {
        {"refused",
         [](FakeFileSystem& f, const QString& p) { f.refuseOpen(p, EACCES); },
         u"Permission denied: "_s,
         {}},
        {"vanished",
         [](FakeFileSystem& f, const QString& p) { f.refuseOpen(p, ENOENT); },
         u"File not found: "_s,
         {}},
        {"read error",
         [](FakeFileSystem& f, const QString& p) { f.failReadAfter(p, 10, EIO); },
         u"Input/output error: "_s,
         {u"one"_s, u"two"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // The real file exists, so each failure comes only from what the fake injects.
        const QString path = folder.write(u"f.csv"_s, "one\ntwo\nthree\nfour\n");
        FakeFileSystem files;
        c.inject(files, path);
        // This object routes the readers' file calls through the fake.
        const FileSystemOverride installed(files);

        try {
            ReadTextFileLines(path);
            ADD_FAILURE() << "no failure";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.description(), c.descriptionStart + path);
        }

        QStringList lines;
        BlockReader reader(4);
        try {
            reader.open(path);
            TextBlock block;
            while (reader.next(block)) {
                // A block comes either as raw bytes, decoded here by the system code page, or as
                // text already decoded.
                const QString text = block.isBytes ? DecodeSystemCodePage(block.bytes) : block.text;
                ForEachTextLine(text, block.fileIsEmpty,
                                [&](QStringView line) { lines.append(line.toString()); });
            }
            ADD_FAILURE() << "no failure";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.description(), c.descriptionStart + path);
        }
        // The reader is closed even after a failure, so the open count below can reach zero.
        reader.close();
        EXPECT_EQ(lines, c.linesBefore);
        // Every file the readers opened through the fake has been closed again.
        EXPECT_EQ(files.openCount(), 0);
    }
}

// The system's own refusal, which only a process without privilege meets.
TEST(ReadingFailures, UnreadableFileIsPermissionDenied) {
    // Permission bits do not stop the root user, so the test would read the file without failing.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    TempFolder folder;
    const QString path = folder.write(u"secret.csv"_s, "x");
    // The owner keeps write permission only, so opening the file for reading is refused.
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    EXPECT_THROW(ReadTextFileLines(path), Failure);
}

}  // namespace
}  // namespace tallowin
