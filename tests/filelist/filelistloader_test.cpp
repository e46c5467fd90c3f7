/*
 * Covers the file-list loader: splitting list text into paths at line ends, splitting
 * NUL-separated lists, and loading either kind of list, from a file or standard input, into a
 * RowList. Text lists are decoded by their byte-order mark. A line that is not valid UTF-8 keeps
 * its raw bytes, each invalid byte held as U+DC00 plus its value, so it still names the file of
 * those exact bytes. A Windows-1252 line that names no file finds the UTF-8 spelling instead. NUL
 * lines end in one Failure after the other lines are added. StandardInputFrom swaps a pipe in for
 * standard input so the loaders can read kStandardInputPath.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <QStringList>
#include <stdexcept>

#include <QFile>

#include "core/failure.h"
#include "core/fileopen.h"
#include "core/paths.h"
#include "core/rowlist.h"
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

// Bytes from a literal, embedded NULs included.
template <size_t N>
QByteArray Bytes(const char (&literal)[N]) {
    // N counts the literal's closing NUL, so N - 1 keeps every written byte and drops only that
    // terminator.
    return QByteArray(literal, qsizetype(N - 1));
}

TEST(ParseFileListText, LineEndsAndBareLineFeeds) {
    struct Case {
        const char* name;
        QString text;
        QStringList paths;
    };
    // CR LF, a lone CR and a bare LF each end a line, while LF then CR is two line ends with an
    // empty line between. Empty lines are dropped, but nothing is trimmed, so a line of blanks
    // stays a path.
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
    // The loader must take UTF-8 or UTF-16LE from the mark and read unmarked bytes as UTF-8. The
    // UTF-16LE case passes its length, 16 bytes, a two-byte mark and seven two-byte characters,
    // because those bytes hold NULs.
    const Case cases[] = {
        {"UTF-8 with mark",
         QByteArray("\xEF\xBB\xBF/data/caf\xC3\xA9.csv\r\n/data/b.csv\r\n"),
         {u"/data/caf\u00e9.csv"_s, u"/data/b.csv"_s}},
        {"UTF-16LE with mark and a final LF",
         QByteArray("\xFF\xFE/\0\xE9\0.\0c\0s\0v\0\n\0", 16),
         {u"/\u00e9.csv"_s}},
        {"UTF-8 without mark", QByteArray("/d/\xE6\x97\xA5.csv\r\n"), {u"/d/\u65e5.csv"_s}},
        // No file has either name: the line's own bytes are the name.
        {"Windows-1252 bytes", QByteArray("/d/caf\xE9.csv\r\n"), {u"/d/caf\xDCE9.csv"_s}},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        FakePlatform fake;
        RowList list;
        const QString listFile = folder.write(u"list.txt"_s, c.bytes);
        // A clean decode adds rows without showing any dialog.
        LoadFileListFromTextFile(fake.platform, list, listFile);
        EXPECT_EQ(RowTexts(list), c.rows) << c.name;
        EXPECT_TRUE(fake.dialogs.shown.empty()) << c.name;
    }
}

// A list line names the file whose name has the line's bytes, whatever they are.
TEST(LoadFileListFromTextFile, ALineNamesTheFileOfItsExactBytes) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The Latin-1 naïve sits beside a UTF-8 naïve.csv that every case writes, so opening the wrong
    // spelling would read the other file's content.
    const Case cases[] = {
        {"plain", "plain.csv"},
        {"Latin-1 bytes", "caf\xE9.csv"},
        {"Latin-1 bytes beside the UTF-8 spelling", "na\xEFve.csv"},
        {"a question mark", "what?.csv"},
        {"a tab", "tab\there.csv"},
        {"UTF-8", "\xE6\x97\xA5.csv"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        FakePlatform fake;
        RowList list;
        // Each file holds its case name as content, so reading the loaded row's file back shows
        // which file the line opened.
        const QString file = folder.writeNamed(c.bytes, c.name);
        folder.write(u"na\u00efve.csv"_s, "the other spelling");
        // The list line is the file's native path bytes, exactly the bytes of the name on disk.
        const QByteArray line = NativePathBytes(file).value();
        // Each list is read without a mark and with a UTF-8 mark; the mark must not change the
        // file the line resolves to.
        for (const QByteArray& mark : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
            list.clearRows();
            const QString listFile = folder.write(u"list.txt"_s, mark + line + "\r\n");
            LoadFileListFromTextFile(fake.platform, list, listFile);
            ASSERT_EQ(RowTexts(list), QStringList{file}) << c.name;
            EXPECT_EQ(ReadFileBytes(list.text(0)), QByteArray(c.name)) << c.name;
        }
    }
}

// A list written in Windows-1252 still finds the file of the same name on a system that
// names files in UTF-8, when no file has the line's own bytes.
TEST(LoadFileListFromTextFile, AWindows1252LineFindsTheUtf8NameWhenItsBytesNameNothing) {
    TempFolder folder;
    FakePlatform fake;
    RowList list;
    const QString file = folder.write(u"caf\u00e9.csv"_s, "x");
    // The line spells the name with the single byte 0xE9, which names no file, while the file on
    // disk is named in UTF-8.
    const QString listFile =
        folder.write(u"list.txt"_s, QFile::encodeName(folder.path()) + "/caf\xE9.csv\n");

    LoadFileListFromTextFile(fake.platform, list, listFile);

    EXPECT_EQ(RowTexts(list), QStringList{file});
}

// The system would read a name only up to a NUL: such a line names no file, and it is
// reported instead of opening the file named by what comes before the NUL.
TEST(LoadFileListFromTextFile, ALineHoldingANulIsReportedAndAddsNothing) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    TempFolder folder;
    // The file named by the bytes before the NUL exists, so a loader that cut the name at the NUL
    // would open it.
    const QString before = folder.write(u"b"_s, "the part before the NUL");
    const QByteArray b = QFile::encodeName(before);
    const Case cases[] = {
        {"UTF-8", "/a.csv\n" + b + QByteArray("\0.csv\n", 6) + "/c.csv\n", u"Line 2 of "_s},
        {"UTF-16LE", QByteArray("\xFF\xFE/\0a\0\n\0/\0\0\0b\0\n\0/\0c\0", 20), u"Line 2 of "_s},
        {"several", QByteArray("\0\r\n/a.csv\r\n\0\r\n\r\n\0\n/c.csv", 24), u"Lines 1, 3, 5 of "_s},
    };
    for (const Case& c : cases) {
        FakePlatform fake;
        RowList list;
        const QString listFile = folder.write(u"list.txt"_s, c.bytes);
        try {
            LoadFileListFromTextFile(fake.platform, list, listFile);
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const Failure& failure) {
            EXPECT_TRUE(failure.description().startsWith(c.message + listFile))
                << c.name << ": " << failure.description().toStdString();
            EXPECT_TRUE(failure.description().contains(u"NUL"_s)) << c.name;
        }
        // Neither the NUL line nor the file named before its NUL may be added, yet the two lines
        // without a NUL are.
        EXPECT_EQ(RowTexts(list).filter(u"/b"_s), QStringList()) << c.name;
        EXPECT_EQ(RowTexts(list).size(), 2) << c.name;
    }
}

TEST(ParseFileListEntries, NumbersEveryLineEmptyOnesIncluded) {
    const std::vector<FileListEntry> entries = ParseFileListEntries(u"\r\n/a\r\n\n/b\n\r/c\r/d"_s);
    std::vector<std::pair<QString, qsizetype>> got;
    for (const FileListEntry& entry : entries) {
        got.emplace_back(entry.path, entry.line);
    }
    EXPECT_EQ(got, (std::vector<std::pair<QString, qsizetype>>{
                       {u"/a"_s, 2}, {u"/b"_s, 4}, {u"/c"_s, 6}, {u"/d"_s, 7}}));
}

TEST(LoadFileListFromTextFile, AMissingListFileSaysFileNotFoundAndAddsNothing) {
    TempFolder folder;
    FakePlatform fake;
    RowList list;
    // A missing list shows a File not found message with an OK button and leaves the existing row
    // alone instead of throwing.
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
    RowList list;

    // A folder, unlike a missing file, makes the load throw and adds nothing.
    EXPECT_THROW(LoadFileListFromTextFile(fake.platform, list, folder.path()), Failure);
    EXPECT_TRUE(list.isEmpty());
}

TEST(ParseNulSeparatedFileList, NamesEndAtNulsAndKeepTheirBytes) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList paths;
    };
    // Only NUL ends a name: line ends, blanks, a UTF-8 mark and raw bytes stay part of names.
    // UTF-16 is not decoded, and empty names between NULs are dropped.
    const Case cases[] = {
        {"as find -print0 writes it",
         Bytes("./a.csv\0./b c.csv\0"),
         {u"./a.csv"_s, u"./b c.csv"_s}},
        {"no final NUL", Bytes("/a\0/b"), {u"/a"_s, u"/b"_s}},
        {"empty names are skipped", Bytes("\0\0/a\0\0\0/b\0\0"), {u"/a"_s, u"/b"_s}},
        {"line ends and blanks are part of a name",
         Bytes("/a\nb\0\r\n\0 \0/c\r\0"),
         {u"/a\nb"_s, u"\r\n"_s, u" "_s, u"/c\r"_s}},
        {"bytes that are not UTF-8",
         Bytes("/caf\xe9\0/\xe6\x97\xa5\0"),
         {u"/caf\xdce9"_s, u"/\u65e5"_s}},
        {"a mark is part of the first name", Bytes("\xef\xbb\xbf/a\0"), {u"\ufeff/a"_s}},
        {"UTF-16 is not decoded", Bytes("\xff\xfe/\0a\0"), {u"\xdcff\xdcfe/"_s, u"a"_s}},
        {"empty", QByteArray(), {}},
        {"only NULs", Bytes("\0\0\0"), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseNulSeparatedFileList(c.bytes), c.paths) << c.name;
    }
}

// Every name of the list opens the file of exactly its bytes, even when a file of the same
// name spelled in UTF-8 exists.
TEST(LoadFileListFromNulSeparatedFile, ANameOpensTheFileOfItsExactBytes) {
    TempFolder folder;
    FakePlatform fake;
    RowList list;
    list.appendRow(u"/kept.csv"_s);
    // A line feed, a non-UTF-8 byte, a tab and a lone blank, which a line-based list could not all
    // carry. The UTF-8 café beside them must not be opened in place of the byte-named file.
    const QByteArray names[] = {"line\nend.csv", "caf\xE9.csv", "tab\there.csv", " "};
    folder.write(u"caf\u00e9.csv"_s, "the UTF-8 spelling");
    QByteArray listBytes;
    QStringList rows{u"/kept.csv"_s};
    for (const QByteArray& name : names) {
        // Each file holds its own name as content, and its list entry is its native path bytes
        // followed by a NUL.
        rows.append(folder.writeNamed(name, name));
        listBytes += NativePathBytes(rows.back()).value() + '\0';
    }
    const QString listFile = folder.write(u"list0"_s, listBytes);

    LoadFileListFromNulSeparatedFile(fake.platform, list, listFile);

    ASSERT_EQ(RowTexts(list), rows);
    // Row 0 was there before the load, so row i holds names[i - 1].
    for (qsizetype i = 1; i < list.size(); ++i) {
        EXPECT_EQ(ReadFileBytes(list.text(i)), names[i - 1]);
    }
    EXPECT_TRUE(fake.dialogs.shown.empty());
}

TEST(LoadFileListFromNulSeparatedFile, AListThatCannotBeReadFailsNamingItAndAddsNothing) {
    TempFolder folder;
    folder.write(u"sub/x"_s, "x");
    struct Case {
        const char* name;
        QString listFile;
        QString message;
    };
    // Unlike the text loader, this one throws for a missing list instead of showing a message, and
    // it names a folder given as the list.
    const Case cases[] = {
        {"missing", folder.filePath(u"absent"_s),
         u"File not found: "_s + folder.filePath(u"absent"_s)},
        {"a folder", folder.filePath(u"sub"_s),
         u"Is a folder, not a file: "_s + folder.filePath(u"sub"_s)},
    };
    for (const Case& c : cases) {
        FakePlatform fake;
        RowList list;
        try {
            LoadFileListFromNulSeparatedFile(fake.platform, list, c.listFile);
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.description(), c.message) << c.name;
        }
        EXPECT_TRUE(list.isEmpty()) << c.name;
        EXPECT_TRUE(fake.dialogs.shown.empty()) << c.name;
    }
}

// Puts a pipe that holds `bytes` and then ends in place of standard input while it lives.
class StandardInputFrom {
public:
    // Standard input is duplicated first so the destructor can restore it. All bytes go into the
    // pipe, and its write end is closed before the read end replaces standard input, so a reader
    // gets the bytes and then end of input.
    explicit StandardInputFrom(const QByteArray& bytes) : m_saved(::dup(STDIN_FILENO)) {
        int ends[2] = {-1, -1};
        if (::pipe(ends) != 0 ||
            ::write(ends[1], bytes.constData(), size_t(bytes.size())) != bytes.size()) {
            throw std::runtime_error("cannot fill a pipe");
        }
        ::close(ends[1]);
        ::dup2(ends[0], STDIN_FILENO);
        ::close(ends[0]);
    }
    // Puts the saved descriptor back on standard input, then closes the copy.
    ~StandardInputFrom() {
        ::dup2(m_saved, STDIN_FILENO);
        ::close(m_saved);
    }
    // Two copies would restore and close the same saved descriptor.
    StandardInputFrom(const StandardInputFrom&) = delete;
    StandardInputFrom& operator=(const StandardInputFrom&) = delete;

private:
    int m_saved;
};

TEST(FileListsFromStandardInput, AreReadAsTheirFilesAre) {
    FakePlatform fake;
    RowList list;
    {
        // Each input lives in its own scope, so standard input is restored before the next pipe
        // replaces it; the text list drops its empty line.
        const StandardInputFrom input("/a.csv\r\n\r\n/b c.csv\n");
        LoadFileListFromTextFile(fake.platform, list, kStandardInputPath);
    }
    {
        // The NUL list keeps a line feed inside a name and keeps its non-UTF-8 byte as U+DCE9.
        const StandardInputFrom input(Bytes("/c\nd.csv\0\0/caf\xe9.csv"));
        LoadFileListFromNulSeparatedFile(fake.platform, list, kStandardInputPath);
    }
    EXPECT_EQ(RowTexts(list),
              (QStringList{u"/a.csv"_s, u"/b c.csv"_s, u"/c\nd.csv"_s, u"/caf\xdce9.csv"_s}));
    EXPECT_TRUE(fake.dialogs.shown.empty());
}

// The NUL that keeps standard input's name apart from every path is never shown.
TEST(FileListsFromStandardInput, AreNamedAsStandardInputInAFailure) {
    FakePlatform fake;
    RowList list;
    const StandardInputFrom input(Bytes("/a.csv\n/b\0.csv\n"));
    try {
        LoadFileListFromTextFile(fake.platform, list, kStandardInputPath);
        ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.description(),
                  u"Line 2 of (standard input) holds a NUL character, so it names no file"_s);
    }
    EXPECT_EQ(RowTexts(list), QStringList{u"/a.csv"_s});
}

}  // namespace
}  // namespace tallowin
