/*
 * These tests check how tallowin-cli gathers its inputs: FILE arguments, --list files of paths and
 * --folder scans filtered by --ext. kTree and kFiles are shared fixtures, and most cases go
 * through CliCase and CheckCase. --source prints each path as it was gathered, so the output shows
 * both order and spelling. A missing folder or list is status 1 and names its option, while a run
 * left with no files at all is status 2 with "No files added.". The last tests cover a folder the
 * user cannot list and the order in which the three kinds of input are joined.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QFile>

#include "cli/cliprocess.h"

using namespace Qt::StringLiterals;

namespace tallowin::testing {
namespace {

// A folder tree whose names test every rule of the scan: extension case, "~" names, dot
// files and dot folders, a file without extension, two levels of sub-folders.
const std::vector<FixtureFile> kTree = {
    {u"data/b.csv"_s, "b\n"},
    {u"data/A.CSV"_s, "A\n"},
    {u"data/~$lock.csv"_s, "lock\n"},
    {u"data/~old.txt"_s, "old\n"},
    {u"data/.hidden.csv"_s, "h\n"},
    {u"data/noext"_s, "n\n"},
    {u"data/notes.txt"_s, "t\n"},
    {u"data/sub/c.csv"_s, "c\n"},
    {u"data/sub/deeper/d.csv"_s, "d\n"},
    {u"data/zsub/e.csv"_s, "e\n"},
    {u"data/.dot/f.csv"_s, "f\n"},
};

// The CSV files of kTree in scan order: the folder's own files by name ignoring case, then
// each level of sub-folders.
const QByteArray kTreeCsv =
    "data/.hidden.csv\th\ndata/A.CSV\tA\ndata/b.csv\tb\ndata/.dot/f.csv\tf\n"
    "data/sub/c.csv\tc\ndata/zsub/e.csv\te\ndata/sub/deeper/d.csv\td\n";

// Each case scans kTree or part of it, and the expected output is compared by CheckCase.
class Folders : public ::testing::TestWithParam<CliCase> {};

TEST_P(Folders, GatherTheTree) {
    CheckCase(GetParam());
}

// "~$lock.csv" and "~old.txt" never appear, even under "*", while ".hidden.csv" and the ".dot"
// folder are taken. "data//" prints as "data/", but a folder typed as "./data//sub" keeps that
// spelling. One --ext applies to every folder, even one named before it, so data/zsub's e.csv is
// skipped. "*" adds noext and notes.txt at their sorted places. A missing folder, or a file given
// as a folder, is status 1 and the other inputs are still read.
INSTANTIATE_TEST_SUITE_P(
    Cli, Folders,
    ::testing::Values(
        CliCase{"DefaultExtensionCsv",
                kTree,
                {u"all"_s, u"--source"_s, u"--folder"_s, u"data"_s},
                kTreeCsv},
        CliCase{"ExtensionCaseIgnored",
                kTree,
                {u"all"_s, u"--source"_s, u"--folder=data"_s, u"--ext"_s, u"CsV"_s},
                kTreeCsv},
        CliCase{"TrailingSlashesJoinWithOne",
                kTree,
                {u"all"_s, u"--source"_s, u"--folder"_s, u"data//"_s},
                kTreeCsv},
        CliCase{"FolderAsTyped",
                kTree,
                {u"all"_s, u"--source"_s, u"--folder"_s, u"./data//sub"_s},
                "./data//sub/c.csv\tc\n./data//sub/deeper/d.csv\td\n"},
        CliCase{"OtherExtension",
                kTree,
                {u"all"_s, u"--source"_s, u"--folder"_s, u"data"_s, u"--ext=txt"_s},
                "data/notes.txt\tt\n"},
        CliCase{"StarTakesEveryFile",
                kTree,
                {u"all"_s, u"--source"_s, u"--folder"_s, u"data"_s, u"--ext"_s, u"*"_s},
                "data/.hidden.csv\th\ndata/A.CSV\tA\ndata/b.csv\tb\ndata/noext\tn\n"
                "data/notes.txt\tt\ndata/.dot/f.csv\tf\ndata/sub/c.csv\tc\ndata/zsub/e.csv\te\n"
                "data/sub/deeper/d.csv\td\n"},
        CliCase{"ExtensionAppliesToEveryFolder",
                With(kTree, {{u"more/x.txt"_s, "x\n"}, {u"more/y.csv"_s, "y\n"}}),
                {u"all"_s, u"--folder"_s, u"more"_s, u"--ext"_s, u"txt"_s, u"--folder"_s,
                 u"data/zsub"_s},
                "x\n"},
        CliCase{"FoldersInTheOrderGiven",
                kTree,
                {u"all"_s, u"--folder"_s, u"data/zsub"_s, u"--folder"_s, u"data/sub"_s},
                "e\nc\nd\n"},
        CliCase{"NoMatchingFileIsNoFile",
                kTree,
                {u"all"_s, u"--folder"_s, u"data"_s, u"--ext"_s, u"xls"_s},
                {},
                "tallowin-cli: all: No files added.\n",
                2},
        CliCase{"MissingFolderIsNamed",
                kTree,
                {u"all"_s, u"--folder"_s, u"nope"_s, u"data/b.csv"_s},
                "b\n",
                "tallowin-cli: all: --folder: Folder not found: nope\n",
                1},
        CliCase{"FileAsFolderIsNamed",
                kTree,
                {u"all"_s, u"--folder"_s, u"data/b.csv"_s, u"data/A.CSV"_s},
                "A\n",
                "tallowin-cli: all: --folder: Not a folder: data/b.csv\n",
                1}),
    CaseName());

class Lists : public ::testing::TestWithParam<CliCase> {};

TEST_P(Lists, GatherTheListedPaths) {
    CheckCase(GetParam());
}

// One name has a non-ASCII letter, and that file holds the same letter in UTF-8.
const std::vector<FixtureFile> kFiles = {
    {u"x.csv"_s, "x\n"}, {u"sub/y.csv"_s, "y\n"}, {u"d\u00e9.csv"_s, "\xc3\xa9\n"}};

// CRLF, a bare LF and a lone CR each end a line, and the last line may lack an end. Empty lines
// are skipped, but a line of one space is a path, so the error shows two spaces after the colon. A
// list may be UTF-8 with a mark or UTF-16 with a mark. Listed paths are not checked while a list
// is read: z.csv is reported as an ordinary missing file, while a missing list, or a folder given
// as a list, names --list.
INSTANTIATE_TEST_SUITE_P(
    Cli, Lists,
    ::testing::Values(
        CliCase{"CrLfLines",
                With(kFiles, {{u"l.txt"_s, "x.csv\r\nsub/y.csv\r\n"}}),
                {u"all"_s, u"--source"_s, u"--list"_s, u"l.txt"_s},
                "x.csv\tx\nsub/y.csv\ty\n"},
        CliCase{"PathsAsListed",
                With(kFiles, {{u"l.txt"_s, "./x.csv\rsub//y.csv"}}),
                {u"all"_s, u"--source"_s, u"--list=l.txt"_s},
                "./x.csv\tx\nsub//y.csv\ty\n"},
        // The rules of the window: an empty line, such as the one a final line end leaves,
        // names no file.
        CliCase{"BareLineFeeds",
                With(kFiles, {{u"l.txt"_s, "x.csv\nsub/y.csv\n"}}),
                {u"all"_s, u"--list"_s, u"l.txt"_s},
                "x\ny\n"},
        CliCase{"EmptyLinesNameNoFile",
                With(kFiles, {{u"l.txt"_s, "\r\nx.csv\r\n\r\n\nsub/y.csv\r\n\r\n"}}),
                {u"all"_s, u"--source"_s, u"--list"_s, u"l.txt"_s},
                "x.csv\tx\nsub/y.csv\ty\n"},
        CliCase{"ALineOfBlanksIsAPath",
                With(kFiles, {{u"l.txt"_s, "x.csv\n \n"}}),
                {u"all"_s, u"--list"_s, u"l.txt"_s},
                "x\n",
                "tallowin-cli: all: File not found:  \n",
                1},
        CliCase{"MarkAndNonAsciiPath",
                With(kFiles, {{u"l.txt"_s,
                               "\xef\xbb\xbf"
                               "d\xc3\xa9.csv\r\n"}}),
                {u"all"_s, u"--source"_s, u"--list"_s, u"l.txt"_s},
                "d\xc3\xa9.csv\t\xc3\xa9\n"},
        CliCase{"Utf16List",
                With(kFiles, {{u"l.txt"_s, Bytes("\xff\xfex\0.\0c\0s\0v\0\r\0\n\0")}}),
                {u"all"_s, u"--list"_s, u"l.txt"_s},
                "x\n"},
        CliCase{"ListsInOrderAndListedPathsNotChecked",
                With(kFiles, {{u"1.txt"_s, "sub/y.csv\r\n"}, {u"2.txt"_s, "x.csv\r\nz.csv\r\n"}}),
                {u"all"_s, u"--list"_s, u"1.txt"_s, u"--list"_s, u"2.txt"_s},
                "y\nx\n",
                "tallowin-cli: all: File not found: z.csv\n",
                1},
        CliCase{"MissingListIsNamed",
                kFiles,
                {u"all"_s, u"--list"_s, u"none.txt"_s, u"x.csv"_s},
                "x\n",
                "tallowin-cli: all: --list: File not found: none.txt\n",
                1},
        CliCase{"FolderAsListIsNamed",
                kFiles,
                {u"all"_s, u"--list"_s, u"sub"_s, u"x.csv"_s},
                "x\n",
                "tallowin-cli: all: --list: Is a folder, not a file: sub\n",
                1},
        CliCase{"OnlyAMissingListIsNoFile",
                kFiles,
                {u"all"_s, u"--list"_s, u"none.txt"_s},
                {},
                "tallowin-cli: all: --list: File not found: none.txt\n"
                "tallowin-cli: all: No files added.\n",
                2}),
    CaseName());

// A folder below DIR that the system will not list for this user is a problem naming it; its
// files are left out, every other folder is still scanned and read.
TEST(CliFolders, AFolderThatCannotBeListedIsAProblemAndTheRestIsRead) {
    // Without giving up the privilege over file permissions, the chmod below would not stop the
    // listing, so the test is skipped.
    if (!CanRunWithoutFilePrivileges()) {
        GTEST_SKIP() << "the privilege over file permissions cannot be given up here";
    }
    TempFolder folder;
    folder.write(u"data/a.csv"_s, "a\n");
    folder.write(u"data/locked/b.csv"_s, "b\n");
    folder.write(u"data/z/c.csv"_s, "c\n");
    const QByteArray locked = QFile::encodeName(folder.filePath(u"data/locked"_s));
    // Mode 0 takes away the permission to list data/locked.
    ASSERT_EQ(::chmod(locked.constData(), 0), 0);
    CliLaunch launch;
    launch.workingFolder = folder.path();
    // The program runs without that privilege, so the lock takes effect for it.
    launch.withoutFilePrivileges = true;
    const CliOutcome outcome =
        RunTallowinCli({u"all"_s, u"--source"_s, u"--folder"_s, u"data"_s}, launch);
    ::chmod(locked.constData(), 0755);

    // a.csv and z/c.csv are read, while b.csv inside the locked folder is left out.
    EXPECT_EQ(outcome.out, "data/a.csv\ta\ndata/z/c.csv\tc\n");
    EXPECT_EQ(outcome.err,
              "tallowin-cli: all: --folder: Cannot list folder data/locked: Permission denied\n");
    // Status 1 marks a problem during the run, not a usage error.
    EXPECT_EQ(outcome.status, 1);
}

// FILE arguments first, then every --list, then every --folder, wherever the options stand.
TEST(CliInputOrder, FilesThenListsThenFolders) {
    // --folder stands before --list, and both stand before the file, yet x.csv comes first, then
    // the list's y.csv, then the folder's z.csv.
    CheckCase(
        {"",
         With(kFiles, {{u"l.txt"_s, "sub/y.csv\r\n"}, {u"f/z.csv"_s, "z\n"}}),
         {u"all"_s, u"--folder"_s, u"f"_s, u"--list"_s, u"l.txt"_s, u"x.csv"_s, u"--source"_s},
         "x.csv\tx\nsub/y.csv\ty\nf/z.csv\tz\n"});
}

}  // namespace
}  // namespace tallowin::testing
