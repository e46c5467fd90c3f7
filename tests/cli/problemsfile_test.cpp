/*
 * Runs the command-line program once per parameter through CheckCase. Each CliCase gives, in
 * order, a name, fixture files, the arguments, the expected standard output and standard error,
 * the exit status, and the expected contents of named files afterwards. The cases reach problems
 * by different routes: missing inputs, list and folder options, a bad number list, an items file
 * and an unwritable output. They are set beside runs whose standard error holds only a note or a
 * refusal, where the problems file must come out empty.
 */
#include <gtest/gtest.h>

#include "cli/cliprocess.h"

using namespace Qt::StringLiterals;

namespace tallowin::testing {
namespace {

// --problems-file holds exactly the problem lines of standard error: not the notes, the
// refusals or the results, and nothing at all (an empty file, an old one replaced) when
// there were none.
class ProblemsFile : public ::testing::TestWithParam<CliCase> {};

// Every case is checked the same way, so all that differs between runs lies in the parameters
// below.
TEST_P(ProblemsFile, HoldsTheProblemLines) {
    CheckCase(GetParam());
}

// Shared input for most cases: r.txt with the single line ab, which the all run echoes to standard
// output as "ab\n".
const FixtureFile kInput = {u"r.txt"_s, "ab\n"};

// The problems file matches standard error in content and order even when the lines come from
// different options. In ListAndFolderProblems, the --list and --folder failures come before the
// missing gone1.txt named inside list.txt, whose CRLF line ends still split names. The exit status
// is 1 after a missing file, 0 for the unconverted piece "x" and 2 for the empty containing text,
// yet the file's content does not depend on it. The last case puts the problems file in a missing
// folder, so that failure itself reaches standard error and no file is expected.
INSTANTIATE_TEST_SUITE_P(
    Cli, ProblemsFile,
    ::testing::Values(
        CliCase{"MissingFiles",
                {kInput},
                {u"all"_s, u"gone1.txt"_s, u"r.txt"_s, u"gone2.txt"_s, u"--problems-file"_s,
                 u"problems.txt"_s},
                "ab\n",
                "tallowin-cli: all: File not found: gone1.txt\n"
                "tallowin-cli: all: File not found: gone2.txt\n",
                1,
                {{u"problems.txt"_s,
                  "tallowin-cli: all: File not found: gone1.txt\n"
                  "tallowin-cli: all: File not found: gone2.txt\n"}}},
        CliCase{"ListAndFolderProblems",
                {kInput, {u"list.txt"_s, "gone1.txt\r\nr.txt\r\n"}},
                {u"all"_s, u"--list"_s, u"list.txt"_s, u"--list"_s, u"nolist.txt"_s, u"--folder"_s,
                 u"nofolder"_s, u"--problems-file=problems.txt"_s},
                "ab\n",
                "tallowin-cli: all: --list: File not found: nolist.txt\n"
                "tallowin-cli: all: --folder: Folder not found: nofolder\n"
                "tallowin-cli: all: File not found: gone1.txt\n",
                1,
                {{u"problems.txt"_s,
                  "tallowin-cli: all: --list: File not found: nolist.txt\n"
                  "tallowin-cli: all: --folder: Folder not found: nofolder\n"
                  "tallowin-cli: all: File not found: gone1.txt\n"}}},
        CliCase{"UnconvertedPieceOfTheList",
                {{u"r.txt"_s, "l1\nl2\n"}},
                {u"numbers"_s, u"1,x,2"_s, u"r.txt"_s, u"--problems-file"_s, u"problems.txt"_s},
                "l1\nl2\n",
                "tallowin-cli: numbers: Piece 2 of the line number list, \"x\", is not a number.\n",
                0,
                {{u"problems.txt"_s,
                  "tallowin-cli: numbers: Piece 2 of the line number list, "
                  "\"x\", is not a number.\n"}}},
        CliCase{"MissingItemsFile",
                {kInput},
                {u"textset"_s, u"--items-file"_s, u"noitems.txt"_s, u"--item"_s, u"ab"_s,
                 u"r.txt"_s, u"--problems-file"_s, u"problems.txt"_s},
                "ab\n",
                "tallowin-cli: textset: --items-file: File not found: noitems.txt\n",
                1,
                {{u"problems.txt"_s,
                  "tallowin-cli: textset: --items-file: File not found: noitems.txt\n"}}},
        CliCase{"UnwritableOutputIsAProblem",
                {kInput},
                {u"all"_s, u"--save-text"_s, u"no/out.txt"_s, u"r.txt"_s, u"--problems-file"_s,
                 u"problems.txt"_s},
                {},
                "tallowin-cli: all: --save-text: Cannot create the file no/out.txt: No such file "
                "or directory\n",
                1,
                {{u"problems.txt"_s,
                  "tallowin-cli: all: --save-text: Cannot create the file "
                  "no/out.txt: No such file or directory\n"}}},
        CliCase{"NoProblemsReplaceAnOldFileWithAnEmptyOne",
                {kInput, {u"problems.txt"_s, "tallowin-cli: all: File not found: old.txt\n"}},
                {u"all"_s, u"r.txt"_s, u"--problems-file"_s, u"problems.txt"_s},
                "ab\n",
                {},
                0,
                {{u"problems.txt"_s, ""}}},
        CliCase{"NotesAreNoProblems",
                {{u"r.txt"_s, QByteArray(40000, 'w') + "\n"}},
                {u"all"_s, u"--save-xlsx"_s, u"out.xlsx"_s, u"r.txt"_s, u"--problems-file"_s,
                 u"problems.txt"_s},
                {},
                "tallowin-cli: all: --save-xlsx: A worksheet cell holds at most 32767 "
                "characters, so 1 result was shortened.\n",
                0,
                {{u"problems.txt"_s, ""}}},
        CliCase{"RefusalsAreNoProblems",
                {kInput},
                {u"containing"_s, u""_s, u"r.txt"_s, u"--problems-file"_s, u"problems.txt"_s},
                {},
                "tallowin-cli: containing: Fill out text to use to extract lines.\n",
                2,
                {{u"problems.txt"_s, ""}}},
        CliCase{"FolderOfTheFileMissing",
                {kInput},
                {u"all"_s, u"r.txt"_s, u"--problems-file"_s, u"no/problems.txt"_s},
                "ab\n",
                "tallowin-cli: all: --problems-file: Cannot create the file no/problems.txt: No "
                "such file or directory\n",
                1,
                {},
                {u"no"_s}}),
    CaseName());

}  // namespace
}  // namespace tallowin::testing
