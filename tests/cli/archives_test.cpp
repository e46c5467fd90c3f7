/*
 * Runs the built command-line program on compressed files and archives written into a fresh
 * folder, and compares its standard output, standard error and exit status byte for byte. Fixture
 * bytes come from the shared helpers (CompressedBytes, ArchiveBytes, ZipBytes), and some are then
 * damaged by Flipped or by overwriting part of a member. The cases show three things. Members
 * print under the archive's path joined to the member path. Reading goes on past an unreadable
 * file or member. Each such file or member adds one line to standard error and makes the status 1.
 */
#include <gtest/gtest.h>

#include "cli/cliprocess.h"
#include "support/archivefixtures.h"

using namespace Qt::StringLiterals;

namespace tallowin::testing {
namespace {

using Kind = ArchiveMember::Kind;

// The little-endian byte order mark, then the literal's char16_t units as bytes. The expected
// output holds é as UTF-8 and the line ended by \n, not \r\n, so the program has to decode UTF-16
// rather than pass its bytes through.
const QByteArray kUtf16 =
    QByteArray("\xFF\xFE", 2) +
    QByteArray(reinterpret_cast<const char*>(u"apple \u00E9t\u00E9\r\npear\r\n"), 2 * 14);
// \xE9 is é in Windows-1252 and is not valid UTF-8 on its own, so "café" in the UTF-8 output shows
// the byte was decoded.
const QByteArray kLatin = "caf\xE9,apple\nplum\n";

// One compression under test: filter is the name the fixture helpers compress with; suffix,
// without its dot, ends the fixture's file name and names the test instance.
struct Compression {
    const char* filter;
    const char* suffix;
};
const Compression kCompressions[] = {
    {"gzip", "gz"}, {"bzip2", "bz2"}, {"xz", "xz"}, {"zstd", "zst"}, {"lz4", "lz4"}};

// `bytes` with one bit of the byte `fromEnd` bytes before their end flipped.
QByteArray Flipped(QByteArray bytes, qsizetype fromEnd) {
    // XOR with 0x01 flips only the lowest bit; fromEnd must lie in 1..size, where 1 is the last
    // byte. A gzip stream ends with a 4-byte CRC-32 and a 4-byte length, so Flipped(gz, 8) alters
    // the CRC's first byte and leaves the compressed rows intact.
    bytes[bytes.size() - fromEnd] = char(bytes[bytes.size() - fromEnd] ^ 0x01);
    return bytes;
}

// A zip whose member "bad.csv" has its deflated data overwritten near its start.
QByteArray ZipWithAnOverwrittenMember() {
    QByteArray body;
    for (int i = 0; i < 300; ++i) {
        // The numbers vary from row to row (i = 2 gives 15838 % 10007 = 5831), so the 300 rows are
        // not one repeated line.
        body += "bad," + QByteArray::number(i * 7919 % 10007) + "\n";
    }
    QByteArray zip = ArchiveBytes("zip", nullptr,
                                  {{"a.csv", "apple,a\n", Kind::File},
                                   {"bad.csv", body, Kind::File},
                                   {"c.csv", "apple,c\n", Kind::File}});
    // indexOf finds the first "bad.csv", which is the name in the member's local header, ahead of
    // its data and of the central directory's copy; data points just past those 7 bytes.
    const qsizetype data = zip.indexOf("bad.csv") + 7;
    // Forty bytes, data + 20 through data + 59, become 0x55, while the central directory at the
    // end still lists all three members, so a.csv and c.csv stay readable.
    for (qsizetype at = data + 20; at < data + 60; ++at) {
        zip[at] = '\x55';
    }
    return zip;
}

// The zip of the issue: folders, an empty member, an encrypted one and a damaged one.
QByteArray MarchZip() {
    // In this order the members yield nothing for the folder, two lines for march/a.csv with \r\n
    // read as line ends, one empty line for empty.csv, only a problem for secret.csv, and the text
    // followed by a problem for damaged.csv.
    return ZipBytes({{"march/", "", Kind::Folder},
                     {"march/a.csv", "apple,1\r\nbeta,2\r\n", Kind::File},
                     {"march/notes.txt", "an apple note\n", Kind::File},
                     {"empty.csv", "", Kind::File},
                     {"secret.csv", "apple,secret\n", Kind::Encrypted},
                     {"damaged.csv", "apple,damaged\n", Kind::Damaged},
                     {"z.csv", "apple,z\n", Kind::File}});
}

// Each compression of a UTF-16 file and of a Windows-1252 file reads as its content, named by
// the file's own path.
class CompressedFiles : public ::testing::TestWithParam<Compression> {};

TEST_P(CompressedFiles, ReadAsTheirDecodedContent) {
    // The fixture names end in the suffix, e.g. u.txt.gz, and that full name, not a decompressed
    // one, is printed before each tab.
    const QString u16 = u"u.txt."_s + QLatin1StringView(GetParam().suffix);
    const QString latin = u"w.csv."_s + QLatin1StringView(GetParam().suffix);
    // APPLE finds apple, so the match ignores case, and only lines holding it are printed.
    CheckCase({"compressed",
               {{u16, CompressedBytes(kUtf16, GetParam().filter)},
                {latin, CompressedBytes(kLatin, GetParam().filter)}},
               {u"containing"_s, u"--source"_s, u"APPLE"_s, u16, latin},
               (u16 + u"\tapple \u00E9t\u00E9\n"_s + latin + u"\tcaf\u00E9,apple\n"_s).toUtf8()});
}

// Each instance is named by its suffix, e.g. Cli/CompressedFiles.ReadAsTheirDecodedContent/gz; all
// five suffixes are letters and digits, as gtest parameter names must be.
INSTANTIATE_TEST_SUITE_P(Cli, CompressedFiles, ::testing::ValuesIn(kCompressions),
                         [](const auto& info) { return std::string(info.param.suffix); });

TEST(CliArchives, ZipMembersAreInputsAndEachUnreadableOneIsAProblem) {
    TempFolder folder;
    folder.write(u"2026.zip"_s, MarchZip());
    CliLaunch launch;
    launch.workingFolder = folder.path();
    // The archive is given relative to the working folder, so members print as 2026.zip/ followed
    // by the member path.
    const CliOutcome outcome = RunTallowinCli({u"all"_s, u"--source"_s, u"2026.zip"_s}, launch);
    EXPECT_EQ(outcome.out, QByteArray("2026.zip/march/a.csv\tapple,1\n"
                                      "2026.zip/march/a.csv\tbeta,2\n"
                                      "2026.zip/march/notes.txt\tan apple note\n"
                                      "2026.zip/empty.csv\t\n"
                                      "2026.zip/damaged.csv\tapple,damaged\n"
                                      "2026.zip/z.csv\tapple,z\n"));
    // Standard error ends with a newline, so two problem lines split into three parts, the last
    // empty.
    const QList<QByteArray> problems = outcome.err.split('\n');
    ASSERT_EQ(problems.size(), 3) << outcome.err.toStdString();
    EXPECT_EQ(problems[0],
              "tallowin-cli: all: Cannot read member secret.csv of 2026.zip: it is encrypted");
    // Only the start is compared; the text after "damaged (" is left free.
    EXPECT_TRUE(problems[1].startsWith(
        "tallowin-cli: all: Cannot read member damaged.csv of 2026.zip: damaged ("))
        << problems[1].toStdString();
    EXPECT_EQ(problems[2], QByteArray());
    // Any problem makes the status 1 even though the readable members were printed.
    EXPECT_EQ(outcome.status, 1);
}

class CliArchiveCases : public ::testing::TestWithParam<CliCase> {};

TEST_P(CliArchiveCases, GiveTheseResults) {
    CheckCase(GetParam());
}

// Without --source the lines print bare. TarGz prints b.log although it is not .csv, since every
// member of an archive named on the command line is read, while its folder and symlink members
// print nothing. SevenZip's numbers 2 keeps only the line holding 2. In the failing cases the run
// goes on past the bad file or member, prints what it could read, writes one problem line and
// exits with 1.
INSTANTIATE_TEST_SUITE_P(
    Cli, CliArchiveCases,
    ::testing::Values(
        CliCase{"TarGz",
                {{u"logs.tar.gz"_s, ArchiveBytes("tar", "gzip",
                                                 {{"logs/", "", Kind::Folder},
                                                  {"logs/a.csv", "apple,1\n", Kind::File},
                                                  {"logs/link.csv", "a.csv", Kind::Symlink},
                                                  {"logs/b.log", "apple,2\n", Kind::File}})}},
                {u"containing"_s, u"--source"_s, u"apple"_s, u"logs.tar.gz"_s},
                "logs.tar.gz/logs/a.csv\tapple,1\nlogs.tar.gz/logs/b.log\tapple,2\n"},
        CliCase{"SevenZip",
                {{u"set.7z"_s, ArchiveBytes("7zip", nullptr,
                                            {{"d/one.csv", "apple,1\n", Kind::File},
                                             {"two.csv", "pear\napple,2\n", Kind::File}})}},
                {u"numbers"_s, u"--source"_s, u"2"_s, u"set.7z"_s},
                "set.7z/two.csv\tapple,2\n"},
        // The folder scan takes NAME.csv with a compression suffix, and every archive, of
        // which only the .csv members are read.
        CliCase{"FolderScanTakesCompressedCsvAndArchiveMembers",
                {{u"data/a.csv"_s, "apple,a\n"},
                 {u"data/b.csv.gz"_s, CompressedBytes("apple,b\n", "gzip")},
                 {u"data/c.txt.gz"_s, CompressedBytes("apple,c\n", "gzip")},
                 {u"data/d.zip"_s, ZipBytes({{"x.csv", "apple,x\n", Kind::File},
                                             {"y.txt", "apple,y\n", Kind::File},
                                             {"sub/Z.CSV", "apple,z\n", Kind::File}})},
                 {u"data/notes.txt"_s, "apple,notes\n"}},
                {u"containing"_s, u"--source"_s, u"apple"_s, u"--folder"_s, u"data"_s},
                "data/a.csv\tapple,a\ndata/b.csv.gz\tapple,b\ndata/d.zip/x.csv\tapple,x\n"
                "data/d.zip/sub/Z.CSV\tapple,z\n"},
        CliCase{"FolderScanWithEveryExtensionReadsEveryMember",
                {{u"data/c.txt.gz"_s, CompressedBytes("apple,c\n", "gzip")},
                 {u"data/d.zip"_s, ZipBytes({{"x.csv", "apple,x\n", Kind::File},
                                             {"y.txt", "apple,y\n", Kind::File}})}},
                {u"containing"_s, u"--source"_s, u"apple"_s, u"--folder"_s, u"data"_s, u"--ext"_s,
                 u"*"_s},
                "data/c.txt.gz\tapple,c\ndata/d.zip/x.csv\tapple,x\ndata/d.zip/y.txt\tapple,y\n"},
        // Standard input is read as it is, never decompressed.
        CliCase{"AnArchiveListedOnStandardInput",
                {{u"d.zip"_s, ZipBytes({{"x.csv", "apple,x\n", Kind::File}})}},
                {u"containing"_s, u"--source"_s, u"apple"_s, u"--list"_s, u"-"_s},
                "d.zip/x.csv\tapple,x\n",
                {},
                0,
                {},
                {},
                "d.zip\n"},
        // The lines read before the damage stay; the damage is a problem.
        CliCase{"GzipWithAWrongChecksum",
                {{u"f.csv.gz"_s, Flipped(CompressedBytes("row0000,a\nrow0001,b\n", "gzip"), 8)}},
                {u"all"_s, u"f.csv.gz"_s},
                "row0000,a\nrow0001,b\n",
                "tallowin-cli: all: Cannot read f.csv.gz: damaged compressed data (incorrect data "
                "check)\n",
                1},
        CliCase{"TextNamedGzip",
                {{u"f.csv.gz"_s, "row0000,a\n"}, {u"b.csv"_s, "row,b\n"}},
                {u"all"_s, u"f.csv.gz"_s, u"b.csv"_s},
                "row,b\n",
                "tallowin-cli: all: Cannot read f.csv.gz: not a gzip file\n",
                1},
        CliCase{"ZipMembersAfterAnOverwrittenOne",
                {{u"d.zip"_s, ZipWithAnOverwrittenMember()}},
                {u"containing"_s, u"apple"_s, u"d.zip"_s},
                "apple,a\napple,c\n",
                "tallowin-cli: containing: Cannot read member bad.csv of d.zip: damaged (ZIP "
                "decompression failed (-3))\n",
                1},
        CliCase{"NotAnArchive",
                {{u"notes.zip"_s, "apple\n"}, {u"b.csv"_s, "apple,b\n"}},
                {u"containing"_s, u"apple"_s, u"notes.zip"_s, u"b.csv"_s},
                "apple,b\n",
                "tallowin-cli: containing: Cannot read notes.zip as an archive: "
                "Unrecognized archive format\n",
                1}),
    CaseName());

}  // namespace
}  // namespace tallowin::testing
