#include <gtest/gtest.h>

#include "cli/cliprocess.h"
#include "core/paths.h"

using namespace Qt::StringLiterals;

namespace tallowin::testing {
namespace {

// Runs tallowin-cli with arguments given as bytes, which QProcess would pass only as text
// (losing the bytes that are not UTF-8): a shell rebuilds each argument with printf.
CliOutcome RunWithByteArguments(const QList<QByteArray>& arguments, const QString& folder) {
    QByteArray script = "set --;";
    for (const QByteArray& argument : arguments) {
        QByteArray octal;
        for (const char byte : argument) {
            octal += '\\' + QByteArray::number(static_cast<unsigned char>(byte), 8);
        }
        // The x keeps a final line end from being taken off by the command substitution.
        script += " a=$(printf '" + octal + "x'); set -- \"$@\" \"${a%x}\";";
    }
    script += " exec \"$0\" \"$@\"";
    QProcess process;
    process.setProgram(u"/bin/sh"_s);
    process.setArguments({u"-c"_s, QString::fromLatin1(script), QStringLiteral(TALLOWIN_CLI_PATH)});
    process.setWorkingDirectory(folder);
    process.start();
    process.closeWriteChannel();
    return FinishTallowinCli(process);
}

struct NameCase {
    const char* name;
    QByteArray bytes;  // of the file's name
    bool listable;     // a list file cannot hold a name with a line end
};

const NameCase kNames[] = {
    {"plain", "plain", true},
    {"Latin-1 bytes", "caf\xE9", true},
    {"UTF-8",
     "donn\xC3\xA9"
     "es",
     true},
    {"a question mark", "what?", true},
    {"a tab", "tab\there", true},
    {"a line end", "line\nend", false},
};

// What --source shows for a name: the shown form of its bytes, in UTF-8.
QByteArray Shown(const QByteArray& bytes) {
    return ShownPath(PathFromNativeBytes(bytes)).toUtf8();
}

// Every name is read whether it comes as a FILE argument, from a list file or from the
// folder scan, and the source path shows the name as file content would be shown.
TEST(CliNames, EveryNameIsReadFromEachInput) {
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QByteArray relative = "data/" + c.bytes + ".csv";
        folder.writeNamed(relative, "first\nsecond\n");
        const QByteArray expected = Shown(relative) + "\tfirst\n" + Shown(relative) + "\tsecond\n";

        const CliOutcome file = RunWithByteArguments({"all", "--source", relative}, folder.path());
        EXPECT_EQ(file.err, QByteArray());
        EXPECT_EQ(file.out, expected);
        EXPECT_EQ(file.status, 0);

        const CliOutcome scanned =
            RunWithByteArguments({"all", "--source", "--folder", "data"}, folder.path());
        EXPECT_EQ(scanned.err, QByteArray());
        EXPECT_EQ(scanned.out, expected);
        EXPECT_EQ(scanned.status, 0);

        if (c.listable) {
            folder.write(u"list.txt"_s, relative + "\r\n");
            const CliOutcome listed =
                RunWithByteArguments({"all", "--source", "--list", "list.txt"}, folder.path());
            EXPECT_EQ(listed.err, QByteArray());
            EXPECT_EQ(listed.out, expected);
            EXPECT_EQ(listed.status, 0);
        }
    }
}

// A search text holding bytes that are not UTF-8 is read as file content is, so it finds
// the same text in a file of the same bytes.
TEST(CliNames, ASearchTextOfWindows1252BytesFindsThoseBytes) {
    TempFolder folder;
    folder.write(u"a.csv"_s, "caf\xE9 au lait\ntea\n");
    const CliOutcome outcome =
        RunWithByteArguments({"containing", "CAF\xC9", "a.csv"}, folder.path());
    EXPECT_EQ(outcome.out, "caf\xC3\xA9 au lait\n");
    EXPECT_EQ(outcome.status, 0);
}

// A list line holding NUL names no file: nothing before the NUL is opened, and the problem
// names the list file and the line.
TEST(CliNames, AListLineHoldingNulIsAProblemNotAFile) {
    TempFolder folder;
    folder.write(u"b"_s, "the part before the NUL\n");
    folder.write(u"c.csv"_s, "c\n");
    folder.write(u"list.txt"_s, Bytes("c.csv\nb\0.csv\n"));

    const CliOutcome outcome =
        RunWithByteArguments({"all", "--source", "--list", "list.txt"}, folder.path());

    EXPECT_EQ(outcome.out, "c.csv\tc\n");
    EXPECT_EQ(outcome.err,
              "tallowin-cli: all: --list: Line 2 of list.txt holds a NUL character, so it "
              "names no file\n");
    EXPECT_EQ(outcome.status, 1);
}

}  // namespace
}  // namespace tallowin::testing
