/*
 * Tests of InputReader over plain, compressed and archived files that each test builds with the
 * fixture helpers and writes into a temporary folder. Every read goes through ReadInputs, which
 * opens the file, walks its inputs with nextInput and each input's blocks with next, and splits
 * the text into lines, so a test compares member names, lines and failure messages. A failure
 * inside one input stays on that input's entry, while a failure of the file as a whole becomes a
 * last entry named "!". Many tests read one file at several block sizes and require the same lines
 * and failures at each, and most damage cases also check that the members after the damaged one
 * still read.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <tuple>

#include "core/blockreader.h"
#include "core/failure.h"
#include "core/inputreader.h"
#include "core/paths.h"
#include "core/textdecoding.h"
#include "support/archivefixtures.h"
#include "support/qtprinters.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;
using tallowin::testing::ArchiveBytes;
using tallowin::testing::ArchiveMember;
using tallowin::testing::CompressedBytes;
using tallowin::testing::TarEnd;
using tallowin::testing::TarEntryBytes;
using tallowin::testing::TempFolder;
using tallowin::testing::ZipBytes;
using Kind = tallowin::testing::ArchiveMember::Kind;

namespace tallowin {
namespace {

// One input of a file as read: its member name, its lines, or why it failed.
struct ReadInput {
    // Empty for a file that is not an archive; ReadInputs sets "!" for the entry that holds a
    // failure of the whole file.
    QString member;
    // The lines read before any failure; they are kept when failure is set, which the truncation
    // tests rely on.
    QStringList lines;
    // Empty when the input read to its end; otherwise the description of the Failure that stopped
    // it.
    QString failure;
};

// Every input of a file with its lines, the way the run reads them; a failure of the file
// itself is the last entry, with the member "!".
std::vector<ReadInput> ReadInputs(const QString& path, const QString& memberExtension = {},
                                  qsizetype blockBytes = BlockReader::kDefaultBlockBytes,
                                  const std::function<bool()>& keepGoing = {}) {
    // Tests pass block sizes as small as one byte, so lines, CR LF pairs and multi-byte characters
    // fall across block bounds.
    InputReader reader(blockBytes);
    std::vector<ReadInput> inputs;
    // The outer try catches failures of open and nextInput, which end the whole file; failures
    // while reading blocks are caught inside and end only the current input.
    try {
        // An empty memberExtension, the default, reads every regular member of an archive, as the
        // tar and seven-zip test shows against kEveryMember.
        reader.open(path, true, memberExtension);
        QString member;
        // nextInput fills member and returns false when no input is left; keepGoing is asked while
        // members are passed over, and a false answer stops the walk with no failure entry.
        while (reader.nextInput(member, keepGoing)) {
            ReadInput input{member, {}, {}};
            // This inner try keeps the lines already appended when a member fails midway, and lets
            // the loop go on to the next member.
            try {
                TextBlock block;
                while (reader.next(block)) {
                    // The files here are text, so a block of raw bytes would mean the reader
                    // failed to take the content as text.
                    EXPECT_FALSE(block.isBytes);
                    // fileIsEmpty makes an input with no content count as one empty line, as
                    // EmptyCompressedContentIsOneEmptyLine expects.
                    ForEachTextLine(block.text, block.fileIsEmpty,
                                    [&](QStringView line) { input.lines.append(line.toString()); });
                }
            } catch (const Failure& failure) {
                // Only Failure is caught, so any other exception ends the test instead of being
                // recorded as an input's problem.
                input.failure = failure.description();
            }
            // The entry is pushed whether or not the input failed, so inputs appear in the order
            // the reader meets them.
            inputs.push_back(input);
        }
    } catch (const Failure& failure) {
        // This entry comes after any members already read; a tar cut short therefore ends with its
        // readable members and then "!".
        inputs.push_back({u"!"_s, {}, failure.description()});
    }
    return inputs;
}

// Gives the names in order, "!" included, so the order and choice of members can be checked in one
// assertion.
QStringList MemberNames(const std::vector<ReadInput>& inputs) {
    QStringList names;
    for (const ReadInput& input : inputs) {
        names.append(input.member);
    }
    return names;
}

// The form is chosen by the last suffixes of the name with case ignored. A lone compression suffix
// gives Compressed, while tar with a compression suffix, tgz or txz gives Archive. A name that is
// only the suffix, such as "gz" or ".gz", is Plain, and so is a name with more text after a known
// suffix, such as "a.zip.txt".
TEST(InputFormOfName, ByTheEndOfTheNameCaseIgnored) {
    const struct {
        const char16_t* name;
        InputForm form;
    } cases[] = {
        {u"/d/a.csv", InputForm::Plain},
        {u"/d/a.csv.gz", InputForm::Compressed},
        {u"/d/A.CSV.GZ", InputForm::Compressed},
        {u"/d/a.bz2", InputForm::Compressed},
        {u"/d/a.log.xz", InputForm::Compressed},
        {u"/d/a.zst", InputForm::Compressed},
        {u"/d/a.lz4", InputForm::Compressed},
        {u"/d/a.zip", InputForm::Archive},
        {u"/d/a.7Z", InputForm::Archive},
        {u"/d/a.tar", InputForm::Archive},
        {u"/d/a.tar.gz", InputForm::Archive},
        {u"/d/a.TAR.ZST", InputForm::Archive},
        {u"/d/a.tgz", InputForm::Archive},
        {u"/d/a.txz", InputForm::Archive},
        {u"/d/gz", InputForm::Plain},
        {u"/d/.gz", InputForm::Plain},
        {u"/d/a.gzip", InputForm::Plain},
        {u"/d/a.zip.txt", InputForm::Plain},
        {u"/d/zip", InputForm::Plain},
        {u"/d/a.tar.gz.csv", InputForm::Plain},
    };
    for (const auto& c : cases) {
        // The streamed name says which row failed.
        EXPECT_EQ(InputFormOfName(QStringView(c.name)), c.form)
            << QString::fromUtf16(c.name).toStdString();
    }
    // One compression suffix is removed whatever its case; a name without one comes back
    // unchanged.
    EXPECT_EQ(NameWithoutCompressionSuffix(u"a.csv.Gz"), u"a.csv"_s);
    EXPECT_EQ(NameWithoutCompressionSuffix(u"a.csv"), u"a.csv"_s);
}

// Each compression of a UTF-16 file and of a Windows-1252 file reads as the plain file does,
// at a block size that splits lines.
TEST(InputReader, CompressedFilesReadAsTheirDecodedContent) {
    // The FF FE byte order mark is followed by 18 UTF-16 code units, 36 bytes: eleven for the
    // first line with its CR LF and seven for the second.
    const QByteArray utf16 =
        QByteArray("\xFF\xFE", 2) +
        QByteArray(reinterpret_cast<const char*>(u"na\u00EFve one\r\ntwo \u20AC\r\n"), 2 * 18);
    // The byte E9 is not valid UTF-8 here, so the line reads as "café" only if the reader falls
    // back to Windows-1252.
    const QByteArray latin = "caf\xE9 au lait\nsecond line\n";
    const QStringList utf16Lines{u"na\u00EFve one"_s, u"two \u20AC"_s};
    const QStringList latinLines{u"caf\u00E9 au lait"_s, u"second line"_s};
    TempFolder folder;
    const struct {
        // The filter name goes to CompressedBytes, and the suffix is what the file name must carry
        // to ask for that compression.
        const char* filter;
        const char* suffix;
    } compressions[] = {
        {"gzip", "gz"}, {"bzip2", "bz2"}, {"xz", "xz"}, {"zstd", "zst"}, {"lz4", "lz4"}};
    for (const auto& compression : compressions) {
        // Sixteen-byte blocks split lines and UTF-16 pairs across blocks, while the default size
        // takes each small file in one block.
        for (const qsizetype blockBytes : {qsizetype(16), BlockReader::kDefaultBlockBytes}) {
            // Each pass writes over the same name, so a file always holds the bytes of the current
            // compression.
            const QString utf16Path =
                folder.write(u"u.txt."_s + QLatin1StringView(compression.suffix),
                             CompressedBytes(utf16, compression.filter));
            const QString latinPath =
                folder.write(u"l.csv."_s + QLatin1StringView(compression.suffix),
                             CompressedBytes(latin, compression.filter));
            for (const auto& [path, lines] :
                 {std::pair{utf16Path, utf16Lines}, std::pair{latinPath, latinLines}}) {
                const std::vector<ReadInput> inputs = ReadInputs(path, {}, blockBytes);
                ASSERT_EQ(inputs.size(), 1u) << path.toStdString();
                // A compressed single file is one input with no member name.
                EXPECT_EQ(inputs[0].member, QString()) << path.toStdString();
                EXPECT_EQ(inputs[0].failure, QString()) << path.toStdString();
                EXPECT_EQ(inputs[0].lines, lines) << path.toStdString() << " block " << blockBytes;
            }
        }
    }
}

// A gzip stream of nothing and a file of zero bytes named .gz both read as one empty line, and
// neither is rejected as not gzip.
TEST(InputReader, EmptyCompressedContentIsOneEmptyLine) {
    TempFolder folder;
    for (const QByteArray& bytes : {CompressedBytes("", "gzip"), QByteArray()}) {
        const std::vector<ReadInput> inputs = ReadInputs(folder.write(u"e.csv.gz"_s, bytes));
        ASSERT_EQ(inputs.size(), 1u);
        EXPECT_EQ(inputs[0].failure, QString());
        EXPECT_EQ(inputs[0].lines, QStringList{QString()});
    }
}

// A name asks for its compression: bytes that are not in it, or that end inside its header,
// are a problem naming the file, never read as text.
TEST(InputReader, BytesNotInTheNamedCompressionAreAProblem) {
    const QByteArray text = "plain one\nplain two\n";
    // Flipping the lowest bit of the second byte breaks the xz magic, so the file must be taken as
    // not xz rather than as damaged.
    QByteArray xzMagicFlipped = CompressedBytes(text, "xz");
    xzMagicFlipped[1] = char(xzMagicFlipped[1] ^ 0x01);
    QByteArray zstdMagicFlipped = CompressedBytes(text, "zstd");
    // The same kind of change to the first byte of the zstd magic.
    zstdMagicFlipped[0] = char(zstdMagicFlipped[0] ^ 0x10);
    QByteArray xzFlagsDamaged = CompressedBytes(text, "xz");
    // Byte 7 lies past the six-byte xz magic, so the format is still recognised and the change
    // must show as damage instead.
    xzFlagsDamaged[7] = char(xzFlagsDamaged[7] ^ 0x40);
    const struct {
        const char* name;
        QByteArray bytes;
        // Matched with startsWith, so the cases ending in "(" accept any detail the decompressor
        // adds.
        const char* problem;  // after "Cannot read PATH: "
    } cases[] = {
        {"notreally.csv.gz", text, "not a gzip file"},
        {"notreally.csv.bz2", text, "not a bzip2 file"},
        {"notreally.csv.xz", text, "not an xz file"},
        {"notreally.csv.zst", text, "not a zstd file"},
        {"notreally.csv.lz4", text, "not an lz4 file"},
        {"flipped.csv.xz", xzMagicFlipped, "not an xz file"},
        {"flipped.csv.zst", zstdMagicFlipped, "not a zstd file"},
        {"one.csv.gz", "\x1F", "damaged compressed data (it ends inside the gzip header)"},
        {"twelve.csv.gz", CompressedBytes(text, "gzip").first(12),
         "damaged compressed data (it ends before the end of the gzip data)"},
        {"flags.csv.xz", xzFlagsDamaged, "damaged compressed data ("},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        const QString path = folder.write(QString::fromLatin1(c.name), c.bytes);
        const std::vector<ReadInput> inputs = ReadInputs(path);
        ASSERT_EQ(inputs.size(), 1u) << c.name;
        EXPECT_EQ(inputs[0].lines, QStringList()) << c.name;
        EXPECT_TRUE(inputs[0].failure.startsWith(u"Cannot read "_s + path + u": "_s +
                                                 QString::fromLatin1(c.problem)))
            << c.name << ": " << inputs[0].failure.toStdString();
    }
}

// Each format's own integrity data is checked: a stream whose checksum or length does not
// match its content is a problem naming the file, never read as whole.
TEST(InputReader, AStreamThatFailsItsOwnCheckIsAProblem) {
    // Each row is 19 bytes, such as "row0042,alpha,beta", so the body is 57000 bytes, enough for
    // streams with more than one block.
    QByteArray body;
    for (int i = 0; i < 3000; ++i) {
        body += "row" + QByteArray::number(i).rightJustified(4, '0') + ",alpha,beta\n";
    }
    // Returns a copy with the lowest bit of one byte flipped, counted from the end: 1 is the last
    // byte and 8 the eighth from last.
    auto flipped = [](QByteArray bytes, qsizetype fromEnd) {
        bytes[bytes.size() - fromEnd] = char(bytes[bytes.size() - fromEnd] ^ 0x01);
        return bytes;
    };
    // A gzip member ends with its CRC-32 and then its four-byte length, so offset 8 from the end
    // is the first CRC byte and offset 1 is the last length byte.
    const QByteArray gzip = CompressedBytes(body, "gzip");
    // The first member is whole and reads, yet the damaged second must still fail the file.
    QByteArray twoMembersSecondDamaged = gzip + flipped(gzip, 8);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"crc.csv.gz", flipped(gzip, 8)},     // the CRC-32 of the trailer
        {"length.csv.gz", flipped(gzip, 1)},  // the length of the trailer
        {"second.csv.gz", twoMembersSecondDamaged},
        {"data.csv.gz", flipped(gzip, gzip.size() / 2)},
        {"garbage.csv.gz", gzip + "trailing words"},
        {"crc.csv.bz2", flipped(CompressedBytes(body, "bzip2"), 2)},
        {"data.csv.xz", flipped(CompressedBytes(body, "xz"), 40)},
        {"check.csv.lz4", flipped(CompressedBytes(body, "lz4"), 1)},
        {"data.csv.zst", flipped(CompressedBytes(body, "zstd"), 20)},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        const QString path = folder.write(QString::fromLatin1(c.name), c.bytes);
        // The check fails at the end of the stream at either block size; 64 bytes makes the reader
        // take many small reads before that end.
        for (const qsizetype blockBytes : {qsizetype(64), BlockReader::kDefaultBlockBytes}) {
            const std::vector<ReadInput> inputs = ReadInputs(path, {}, blockBytes);
            ASSERT_EQ(inputs.size(), 1u) << c.name;
            EXPECT_TRUE(inputs[0].failure.startsWith(u"Cannot read "_s + path +
                                                     u": damaged compressed data ("_s))
                << c.name << ": " << inputs[0].failure.toStdString();
        }
    }
    // A zstd frame with the checksum of its content, as the zstd program writes it: whole, it
    // reads; with the checksum changed, it is damaged.
    const QByteArray zstdChecked(
        "\x28\xB5\x2F\xFD\x04\x58\x61\x00\x00hello world\n\x8C\x6D\x7D\x20", 25);
    // The frame carries a content checksum, and whole it reads to its single line.
    std::vector<ReadInput> zstd = ReadInputs(folder.write(u"checked.txt.zst"_s, zstdChecked));
    ASSERT_EQ(zstd.size(), 1u);
    EXPECT_EQ(zstd[0].failure, QString());
    EXPECT_EQ(zstd[0].lines, QStringList{u"hello world"_s});
    // Two bytes from the end lies in the four-byte checksum that closes the frame.
    const QString wrongChecksum = folder.write(u"checksum.txt.zst"_s, flipped(zstdChecked, 2));
    zstd = ReadInputs(wrongChecksum);
    ASSERT_EQ(zstd.size(), 1u);
    EXPECT_TRUE(zstd[0].failure.startsWith(u"Cannot read "_s + wrongChecksum +
                                           u": damaged compressed data ("_s))
        << zstd[0].failure.toStdString();

    // Zero bytes after the last member are padding, as the gzip program takes them.
    const std::vector<ReadInput> padded =
        ReadInputs(folder.write(u"padded.csv.gz"_s, gzip + gzip + QByteArray(1000, '\0')));
    // Two members of 3000 lines give 6000 lines; the zero padding adds neither a line nor a
    // failure.
    ASSERT_EQ(padded.size(), 1u);
    EXPECT_EQ(padded[0].failure, QString());
    EXPECT_EQ(padded[0].lines.size(), 6000);
}

TEST(InputReader, ATruncatedStreamKeepsItsLinesAndFailsNamingTheFile) {
    TempFolder folder;
    QByteArray body;
    // The multiplier and modulus vary the numbers so the stream stays large after compression, and
    // cutting it in half removes much of the text.
    for (int i = 0; i < 200000; ++i) {
        body += "line " + QByteArray::number(i * 7919 % 100003) + "\n";
    }
    QByteArray bytes = CompressedBytes(body, "gzip");
    // Removing half the compressed bytes cuts the stream well inside its data.
    bytes.chop(bytes.size() / 2);
    const QString path = folder.write(u"cut.csv.gz"_s, bytes);
    // A 1024-byte block makes the reader hand out lines in many pieces before the cut is met.
    const std::vector<ReadInput> inputs = ReadInputs(path, {}, 1024);
    ASSERT_EQ(inputs.size(), 1u);
    // What decompressed before the damage is kept, but for the last piece the decompressor
    // was filling.
    ASSERT_GT(inputs[0].lines.size(), 50000);
    // Fewer than all lines read, since the back half of the stream is gone.
    EXPECT_LT(inputs[0].lines.size(), 200000);
    EXPECT_EQ(inputs[0].lines.front(), u"line 0"_s);
    EXPECT_TRUE(
        inputs[0].failure.startsWith(u"Cannot read "_s + path + u": damaged compressed data ("_s))
        << inputs[0].failure.toStdString();
}

// The zip of the done-when list: folders, an empty member, an encrypted member and a damaged
// one among members that read.
TEST(InputReader, ZipMembersInStoredOrderWithEachFailureOnItsOwn) {
    TempFolder folder;
    const QString path =
        folder.write(u"2026.zip"_s,
                     ZipBytes({{"march/", "", Kind::Folder},
                               {"march/a.csv", "alpha,1\r\nbeta,2\r\n", Kind::File},
                               {"empty.csv", "", Kind::File},
                               {"secret.csv", "hidden,3\n", Kind::Encrypted},
                               {"damaged.csv", "gamma,4\n", Kind::Damaged},
                               {"march/april/z.txt", "\xEF\xBB\xBFzeta \xE2\x82\xAC\n", Kind::File},
                               {"caf\xC3\xA9.csv", "caf\xE9\n", Kind::File}}));
    const std::vector<ReadInput> inputs = ReadInputs(path);
    // Folders are left out, members keep their stored order, and the UTF-8 name of the last member
    // reads as "café.csv".
    ASSERT_EQ(MemberNames(inputs),
              (QStringList{u"march/a.csv"_s, u"empty.csv"_s, u"secret.csv"_s, u"damaged.csv"_s,
                           u"march/april/z.txt"_s, u"caf\u00E9.csv"_s}));
    EXPECT_EQ(inputs[0].lines, (QStringList{u"alpha,1"_s, u"beta,2"_s}));
    // An empty member reads as one empty line, like an empty file.
    EXPECT_EQ(inputs[1].lines, QStringList{QString()});
    // An encrypted member gives no lines, only its failure.
    EXPECT_EQ(inputs[2].lines, QStringList());
    EXPECT_EQ(inputs[2].failure,
              u"Cannot read member secret.csv of "_s + path + u": it is encrypted"_s);
    // The damage shows at the member's end, where its checksum is compared: its lines stay.
    EXPECT_EQ(inputs[3].lines, QStringList{u"gamma,4"_s});
    EXPECT_TRUE(inputs[3].failure.startsWith(u"Cannot read member damaged.csv of "_s + path +
                                             u": damaged ("_s))
        << inputs[3].failure.toStdString();
    // The UTF-8 byte order mark is dropped and the euro sign decoded.
    EXPECT_EQ(inputs[4].lines, QStringList{u"zeta \u20AC"_s});
    EXPECT_EQ(inputs[4].failure, QString());
    // The content byte E9 falls back to Windows-1252, while the member's name was decoded as
    // UTF-8.
    EXPECT_EQ(inputs[5].lines, QStringList{u"caf\u00E9"_s});
    for (const ReadInput& input : inputs) {
        if (input.member != u"secret.csv"_s && input.member != u"damaged.csv"_s) {
            EXPECT_EQ(input.failure, QString()) << input.member.toStdString();
        }
    }
}

TEST(InputReader, TarsAndSevenZipReadEveryRegularMember) {
    // The folder and the symbolic link are not regular members and must not appear; the path
    // climbing out with ".." is kept as a name.
    const std::vector<ArchiveMember> members{
        {"logs/", "", Kind::Folder},
        {"logs/one.csv", "one,1\n", Kind::File},
        {"logs/link.csv", "one.csv", Kind::Symlink},
        {"logs/two.LOG", "two\r\nlines\r\n", Kind::File},
        {"../escape/three.csv", "three\n", Kind::File},
    };
    const struct {
        const char* name;
        const char* format;
        const char* filter;
    } archives[] = {{"a.tar", "tar", nullptr},    {"a.tar.gz", "tar", "gzip"},
                    {"a.tgz", "tar", "gzip"},     {"a.tar.xz", "tar", "xz"},
                    {"a.tar.zst", "tar", "zstd"}, {"a.7z", "7zip", nullptr},
                    {"a.zip", "zip", nullptr}};
    TempFolder folder;
    for (const auto& kind : archives) {
        const QString path = folder.write(QString::fromLatin1(kind.name),
                                          ArchiveBytes(kind.format, kind.filter, members));
        const std::vector<ReadInput> inputs = ReadInputs(path);
        // A member path that climbs out is only a name: it is shown, nothing is written.
        EXPECT_EQ(MemberNames(inputs),
                  (QStringList{u"logs/one.csv"_s, u"logs/two.LOG"_s, u"../escape/three.csv"_s}))
            << kind.name;
        // The guard keeps the indexing from running past the end when the names above already
        // differ.
        if (inputs.size() == 3) {
            EXPECT_EQ(inputs[0].lines, QStringList{u"one,1"_s}) << kind.name;
            EXPECT_EQ(inputs[1].lines, (QStringList{u"two"_s, u"lines"_s})) << kind.name;
            EXPECT_EQ(inputs[2].lines, QStringList{u"three"_s}) << kind.name;
        }
        // The extension of a folder scan picks members by the end of their names.
        EXPECT_EQ(MemberNames(ReadInputs(path, u"csv"_s)),
                  (QStringList{u"logs/one.csv"_s, u"../escape/three.csv"_s}))
            << kind.name;
        // "log" picks "two.LOG", so the extension is matched with case ignored.
        EXPECT_EQ(MemberNames(ReadInputs(path, u"log"_s)), QStringList{u"logs/two.LOG"_s})
            << kind.name;
        // kEveryMember selects the same three regular members as an empty extension.
        EXPECT_EQ(MemberNames(ReadInputs(path, kEveryMember)).size(), 3) << kind.name;
    }
}

// A compressed member is read as its content, the archive's damage and its own alike told as
// the member's; an extension picks NAME.EXT with a compression suffix too.
TEST(InputReader, CompressedMembersReadAsTheirContent) {
    QByteArray body;
    for (int i = 0; i < 20000; ++i) {
        body += "row " + QByteArray::number(i * 7919 % 100003) + "\n";
    }
    QByteArray cut = CompressedBytes(body, "gzip");
    // Half of a gzip stream gives a member that reads for a while and then fails.
    cut.truncate(cut.size() / 2);
    const std::vector<ArchiveMember> members{
        {"a.csv.gz", CompressedBytes("one\ntwo\n", "gzip"), Kind::File},
        {"b.log.bz2", CompressedBytes("\xEF\xBB\xBFthree \xE2\x82\xAC\n", "bzip2"), Kind::File},
        {"e.csv.zst", CompressedBytes("", "zstd"), Kind::File},
        {"cut.csv.gz", cut, Kind::File},
        {"c.csv", "five\n", Kind::File}};
    TempFolder folder;
    for (const auto& [name, format, filter] :
         {std::tuple{u"m.zip"_s, "zip", static_cast<const char*>(nullptr)},
          std::tuple{u"m.tar.xz"_s, "tar", "xz"}}) {
        const QString path = folder.write(name, ArchiveBytes(format, filter, members));
        // 64-byte blocks make each compressed member read in many small pieces.
        const std::vector<ReadInput> inputs = ReadInputs(path, {}, 64);
        ASSERT_EQ(MemberNames(inputs), (QStringList{u"a.csv.gz"_s, u"b.log.bz2"_s, u"e.csv.zst"_s,
                                                    u"cut.csv.gz"_s, u"c.csv"_s}))
            << name.toStdString();
        EXPECT_EQ(inputs[0].lines, (QStringList{u"one"_s, u"two"_s}));
        EXPECT_EQ(inputs[1].lines, QStringList{u"three \u20AC"_s});
        // An empty zstd member reads as one empty line, like an empty file.
        EXPECT_EQ(inputs[2].lines, QStringList{QString()});
        // Lines before the cut are kept, and there are more than 1000 of them.
        EXPECT_GT(inputs[3].lines.size(), 1000);
        EXPECT_EQ(inputs[3].lines.front(), u"row 0"_s);
        EXPECT_TRUE(inputs[3].failure.startsWith(u"Cannot read member cut.csv.gz of "_s + path +
                                                 u": damaged ("_s))
            << inputs[3].failure.toStdString();
        EXPECT_EQ(inputs[4].lines, QStringList{u"five"_s});
        for (const size_t i : {0, 1, 2, 4}) {
            EXPECT_EQ(inputs[i].failure, QString()) << inputs[i].member.toStdString();
        }
        // "csv" picks a.csv.gz and the others by the name before the compression suffix, but not
        // b.log.bz2.
        EXPECT_EQ(MemberNames(ReadInputs(path, u"csv"_s)),
                  (QStringList{u"a.csv.gz"_s, u"e.csv.zst"_s, u"cut.csv.gz"_s, u"c.csv"_s}));
    }
}

// A member stored without a name is still a member, never taken for the archive itself.
TEST(InputReader, AMemberWithoutANameIsNamedAsSuch) {
    TempFolder folder;
    // The first member is stored with an empty name.
    const QString path = folder.write(
        u"n.zip"_s, ZipBytes({{"", "nameless\n", Kind::File}, {"a.csv", "named\n", Kind::File}}));
    const std::vector<ReadInput> inputs = ReadInputs(path);
    // The empty stored name is shown as "(unnamed member)", so it cannot be taken for the file's
    // own empty member name.
    ASSERT_EQ(MemberNames(inputs), (QStringList{u"(unnamed member)"_s, u"a.csv"_s}));
    EXPECT_EQ(inputs[0].lines, QStringList{u"nameless"_s});
}

TEST(InputReader, MembersPassedOverCanBeGivenUp) {
    std::vector<ArchiveMember> members;
    for (int i = 0; i < 50; ++i) {
        // Fifty members that "csv" does not pick come before the one it does.
        members.push_back({"skip" + QByteArray::number(i) + ".txt", "x\n", Kind::File});
    }
    members.push_back({"wanted.csv", "y\n", Kind::File});
    TempFolder folder;
    const QString path = folder.write(u"many.tar.gz"_s, ArchiveBytes("tar", "gzip", members));
    int asked = 0;
    // keepGoing answers false on its tenth call, so the reader gives up passing over members
    // before it reaches wanted.csv, and this is not reported as a failure.
    EXPECT_EQ(MemberNames(ReadInputs(path, u"csv"_s, BlockReader::kDefaultBlockBytes,
                                     [&] { return ++asked < 10; })),
              QStringList());
    // Exactly ten calls: once told to stop, the reader asks no more.
    EXPECT_EQ(asked, 10);
    // Without keepGoing the same walk reaches the wanted member.
    EXPECT_EQ(MemberNames(ReadInputs(path, u"csv"_s)), QStringList{u"wanted.csv"_s});
}

// Deflated data damaged inside a member leaves the decompressor unable to go on where it
// stands; the archive is read again past that member, so the members after it still read.
TEST(InputReader, MembersAfterADeflateDamagedOneStillRead) {
    QByteArray body;
    for (int i = 0; i < 4000; ++i) {
        body += "row " + QByteArray::number(i * 7919 % 10007) + ",some text\n";
    }
    QByteArray zip = ArchiveBytes("zip", nullptr,
                                  {{"a.csv", "first\n", Kind::File},
                                   {"b.csv", body, Kind::File},
                                   {"c.csv", "third\n", Kind::File}});
    // The second local header, then the middle of its member's deflated data.
    const qsizetype second = zip.indexOf("PK\x03\x04", 4);
    ASSERT_GT(second, 0);
    const qsizetype third = zip.indexOf("PK\x03\x04", second + 4);
    // More than 200 bytes between the headers ensures the midpoint lies inside b.csv's deflated
    // data.
    ASSERT_GT(third, second + 200);
    // Inverting 16 bytes at the midpoint damages the deflated stream in its middle.
    for (qsizetype at = (second + third) / 2; at < (second + third) / 2 + 16; ++at) {
        zip[at] = char(~zip[at]);
    }
    TempFolder folder;
    const QString path = folder.write(u"d.zip"_s, zip);
    const std::vector<ReadInput> inputs = ReadInputs(path);
    ASSERT_EQ(MemberNames(inputs), (QStringList{u"a.csv"_s, u"b.csv"_s, u"c.csv"_s}));
    EXPECT_EQ(inputs[0].lines, QStringList{u"first"_s});
    // Only the start of the message is checked, since how far b.csv read depends on where the
    // decompressor notices the damage.
    EXPECT_TRUE(inputs[1].failure.startsWith(u"Cannot read member b.csv of "_s + path))
        << inputs[1].failure.toStdString() << " after " << inputs[1].lines.size() << " lines";
    EXPECT_EQ(inputs[2].lines, QStringList{u"third"_s});
    EXPECT_EQ(inputs[2].failure, QString());
}

// A stream cut short inside a line: what decompressed before the cut reads alike in every block
// size, the line cut in two included or not alike.
TEST(InputReader, AStreamCutShortReadsAlikeInEveryBlockSize) {
    QByteArray body = "line one\n";
    for (int i = 0; i < 30; ++i) {
        // CR LF endings and a Windows-1252 byte are in every repeat, so a cut can fall between CR
        // and LF or after a byte that needs decoding.
        body += "caf\xE9\r\nhNe one\n";
    }
    TempFolder folder;
    for (const auto& [filter, suffix] :
         {std::pair{"gzip", "gz"}, std::pair{"bzip2", "bz2"}, std::pair{"xz", "xz"},
          std::pair{"zstd", "zst"}, std::pair{"lz4", "lz4"}}) {
        const QByteArray whole = CompressedBytes(body, filter);
        // Cuts of 3, 5 and 9 bytes from the end fall in or near the stream's last bytes; half the
        // stream falls well inside its data.
        for (const qsizetype cut : {qsizetype(3), qsizetype(5), qsizetype(9), whole.size() / 2}) {
            const QString path = folder.write(
                u"cut"_s + QString::number(cut) + u".csv."_s + QString::fromLatin1(suffix),
                whole.first(whole.size() - cut));
            // The read at the default block size is the reference that every smaller size must
            // match.
            const std::vector<ReadInput> large = ReadInputs(path);
            ASSERT_EQ(large.size(), 1u);
            // Every cut is a failure, even one that leaves all the text decompressed.
            EXPECT_FALSE(large[0].failure.isEmpty()) << filter << " cut " << cut;
            // A one-byte block hands the reader a single byte at a time.
            for (const qsizetype blockBytes : {1, 2, 3, 5, 8, 13, 64}) {
                const std::vector<ReadInput> inputs = ReadInputs(path, {}, blockBytes);
                ASSERT_EQ(inputs.size(), 1u);
                EXPECT_EQ(inputs[0].lines, large[0].lines)
                    << filter << " cut " << cut << " block " << blockBytes;
                EXPECT_EQ(inputs[0].failure, large[0].failure);
            }
        }
    }
}

// A compressed member whose zip checksum is wrong: the decompressor holds output of input it
// has already taken when the member's damage shows, and that output is given before the
// failure whatever the block size, so every size reads the same lines.
TEST(InputReader, ACompressedMemberWithAWrongChecksumReadsAlikeInEveryBlockSize) {
    // Short and highly repetitive text, so its compressed form is small; varied is long and
    // compresses less.
    QByteArray repeated = "one\ntv44 e\n";
    for (int i = 0; i < 40; ++i) {
        repeated += i % 7 == 3 ? "tttt\n" : "tttt e\n";
    }
    QByteArray varied;
    for (int i = 0; i < 3000; ++i) {
        varied += "row " + QByteArray::number(i * 7919 % 10007) + ",some text\n";
    }
    TempFolder folder;
    for (const QByteArray& body : {repeated, varied}) {
        for (const char* filter : {"gzip", "bzip2", "xz"}) {
            // The suffix is picked by the filter's first letter: g for gz, b for bz2, and xz
            // otherwise.
            const QByteArray name = QByteArray("a.csv.") + (filter[0] == 'g'   ? "gz"
                                                            : filter[0] == 'b' ? "bz2"
                                                                               : "xz");
            // Kind::Damaged gives the member a wrong zip checksum while its compressed stream
            // stays whole.
            const QString path = folder.write(
                u"w.zip"_s, ZipBytes({{name, CompressedBytes(body, filter), Kind::Damaged},
                                      {"b.csv", "after\n", Kind::File}}));
            // Read at the default size as the reference for the smaller sizes below.
            const std::vector<ReadInput> whole = ReadInputs(path);
            ASSERT_EQ(MemberNames(whole), (QStringList{QString::fromLatin1(name), u"b.csv"_s}));
            EXPECT_TRUE(whole[0].failure.startsWith(u"Cannot read member "_s +
                                                    QString::fromLatin1(name) + u" of "_s + path))
                << whole[0].failure.toStdString();
            EXPECT_EQ(whole[1].lines, QStringList{u"after"_s});
            for (const qsizetype blockBytes : {1, 2, 3, 5, 7, 16, 64, 4096}) {
                const std::vector<ReadInput> inputs = ReadInputs(path, {}, blockBytes);
                // The number of inputs must match too, so b.csv is reached at every block size.
                ASSERT_EQ(inputs.size(), whole.size()) << name.constData() << " " << blockBytes;
                for (size_t k = 0; k < inputs.size(); ++k) {
                    EXPECT_EQ(inputs[k].lines, whole[k].lines)
                        << name.constData() << " block " << blockBytes << " member " << k;
                    EXPECT_EQ(inputs[k].failure, whole[k].failure);
                }
            }
        }
    }
}

// A deflated member whose checksum is wrong: every line of it is given, then the failure, and
// the members after it still read.
TEST(InputReader, ADeflatedMemberWithAWrongChecksumKeepsEveryLine) {
    QStringList lines;
    QByteArray body;
    for (int i = 0; i < 5000; ++i) {
        // The expected lines are kept so that every one of the 5000 can be compared.
        lines.append(u"row "_s + QString::number(i * 7919 % 10007));
        body += lines.back().toLatin1() + '\n';
    }
    QByteArray zip = ArchiveBytes("zip", nullptr,
                                  {{"b.csv", body, Kind::File}, {"c.csv", "third\n", Kind::File}});
    // The CRC-32 in the data descriptor after the member and in the central directory's entry.
    const qsizetype descriptor = zip.indexOf("PK\x07\x08");
    // A central directory entry begins with this signature, and its CRC-32 is at offset 16.
    const qsizetype central = zip.indexOf("PK\x01\x02");
    ASSERT_GT(descriptor, 0);
    ASSERT_GT(central, descriptor);
    // Both copies of the checksum are changed by the same value, so they still agree with each
    // other and differ only from the content.
    zip[descriptor + 4] = char(zip[descriptor + 4] ^ 0x5A);
    zip[central + 16] = char(zip[central + 16] ^ 0x5A);
    TempFolder folder;
    const QString path = folder.write(u"crc.zip"_s, zip);
    // A 7-byte block and the default size must both give every line before the failure.
    for (const qsizetype blockBytes : {qsizetype(7), BlockReader::kDefaultBlockBytes}) {
        const std::vector<ReadInput> inputs = ReadInputs(path, {}, blockBytes);
        ASSERT_EQ(MemberNames(inputs), (QStringList{u"b.csv"_s, u"c.csv"_s}));
        // All 5000 lines are given, since the checksum is compared only at the member's end.
        EXPECT_EQ(inputs[0].lines, lines);
        EXPECT_TRUE(inputs[0].failure.startsWith(u"Cannot read member b.csv of "_s + path +
                                                 u": damaged ("_s))
            << inputs[0].failure.toStdString();
        EXPECT_EQ(inputs[1].lines, QStringList{u"third"_s});
    }
}

// Members whose deflated data is overwritten from its start: the decompressor fails past
// repair, and the zip is read again through its central directory past each of them.
TEST(InputReader, EveryMemberAfterAnOverwrittenOneStillReads) {
    QByteArray body;
    for (int i = 0; i < 300; ++i) {
        body += "row " + QByteArray::number(i * 7919 % 10007) + ",some text\n";
    }
    QByteArray zip = ArchiveBytes("zip", nullptr,
                                  {{"a.csv", "first\n", Kind::File},
                                   {"bad.csv", body, Kind::File},
                                   {"c.csv", "third\n", Kind::File},
                                   {"worse.csv", body, Kind::File},
                                   {"d.csv", "fourth\n", Kind::File}});
    for (const QByteArray& name : {QByteArray("bad.csv"), QByteArray("worse.csv")}) {
        // The first occurrence of a name is its local header, which comes before the central
        // directory, so the offset points just past that header's name.
        const qsizetype data = zip.indexOf(name) + name.size();
        // Forty bytes of 0x55 from 20 bytes past the name overwrite the start of the member's
        // data.
        for (qsizetype at = data + 20; at < data + 60; ++at) {
            zip[at] = '\x55';
        }
    }
    TempFolder folder;
    const QString path = folder.write(u"d.zip"_s, zip);
    const std::vector<ReadInput> inputs = ReadInputs(path);
    // Every member is still listed, including those after each overwritten one.
    ASSERT_EQ(MemberNames(inputs),
              (QStringList{u"a.csv"_s, u"bad.csv"_s, u"c.csv"_s, u"worse.csv"_s, u"d.csv"_s}));
    EXPECT_EQ(inputs[0].lines, QStringList{u"first"_s});
    EXPECT_EQ(inputs[2].lines, QStringList{u"third"_s});
    EXPECT_EQ(inputs[4].lines, QStringList{u"fourth"_s});
    for (const size_t damaged : {1, 3}) {
        EXPECT_TRUE(inputs[damaged].failure.startsWith(u"Cannot read member "_s +
                                                       inputs[damaged].member + u" of "_s + path +
                                                       u": damaged ("_s))
            << inputs[damaged].failure.toStdString();
    }
    for (const size_t whole : {0, 2, 4}) {
        EXPECT_EQ(inputs[whole].failure, QString()) << inputs[whole].member.toStdString();
    }
}

// A compressed tar whose stream fails its own check says so; so does a tar named without its
// compression, which its first bytes reveal.
TEST(InputReader, ACompressedTarThatFailsItsCheckIsAProblem) {
    const std::vector<ArchiveMember> members{{"a.csv", "first\n", Kind::File},
                                             {"b.csv", "second\n", Kind::File}};
    QByteArray tgz = ArchiveBytes("tar", "gzip", members);
    // Six bytes from the end lies inside the gzip trailer's CRC-32, which takes the last eight to
    // fifth bytes.
    tgz[tgz.size() - 6] = char(tgz[tgz.size() - 6] ^ 0x01);
    TempFolder folder;
    // The same bytes under a plain .tar name must still be found to be gzip from their first
    // bytes.
    for (const QString& name : {u"crc.tar.gz"_s, u"crc.tar"_s}) {
        const QString path = folder.write(name, tgz);
        const std::vector<ReadInput> inputs = ReadInputs(path);
        QStringList failures;
        for (const ReadInput& input : inputs) {
            if (!input.failure.isEmpty()) {
                failures.append(input.failure);
            }
        }
        // Exactly one failure, whether it lands on a member or on the "!" entry.
        ASSERT_EQ(failures.size(), 1) << name.toStdString();
        EXPECT_TRUE(failures[0].contains(path)) << failures[0].toStdString();
        EXPECT_TRUE(failures[0].contains(u"incorrect data check"_s)) << failures[0].toStdString();
    }
}

// A member whose header libarchive reads only with a warning (here a pax record it cannot
// take, which held the member's real name) is a problem of its own, whatever its stored name;
// the members after it still read.
TEST(InputReader, AMemberWithADamagedHeaderIsAProblemNotAWrongName) {
    const QByteArray tar =
        TarEntryBytes("PaxHeaders/short", 'x', "999 path=reports/2026/the-real-name.csv\n") +
        TarEntryBytes("short", '0', "secret,1\n") + TarEntryBytes("ok.csv", '0', "ok,2\n") +
        TarEnd();
    TempFolder folder;
    const QString path = folder.write(u"pax.tar"_s, tar);
    // With "csv" the member named "short" is still given as a problem, so a member with a damaged
    // header is not passed over by its stored name.
    for (const QString& extension : {QString(), u"csv"_s}) {
        const std::vector<ReadInput> inputs = ReadInputs(path, extension);
        ASSERT_EQ(MemberNames(inputs), (QStringList{u"short"_s, u"ok.csv"_s}))
            << extension.toStdString();
        // The member with the damaged header gives no lines, not even its stored content.
        EXPECT_EQ(inputs[0].lines, QStringList());
        EXPECT_TRUE(inputs[0].failure.startsWith(u"Cannot read member short of "_s + path +
                                                 u": damaged header ("_s))
            << inputs[0].failure.toStdString();
        EXPECT_EQ(inputs[1].lines, QStringList{u"ok,2"_s});
    }
}

TEST(InputReader, WhatCannotBeReadAsAnArchiveFailsNamingTheFile) {
    TempFolder folder;
    // Text under a zip name fails as a whole file, so its only entry is "!".
    const QString text = folder.write(u"notes.zip"_s, "just some text\n");
    std::vector<ReadInput> inputs = ReadInputs(text);
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].member, u"!"_s);
    EXPECT_TRUE(inputs[0].failure.startsWith(u"Cannot read "_s + text + u" as an archive: "_s))
        << inputs[0].failure.toStdString();

    // The file is never written, so opening it fails with the not-found message.
    const QString missing = folder.filePath(u"gone.tar.gz"_s);
    inputs = ReadInputs(missing);
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].failure, u"File not found: "_s + missing);

    // A tar cut inside its second member, plain and compressed: the first reads, the second
    // fails, and one more problem says the members after it cannot be reached.
    QByteArray body;
    // The numbers vary so that the middle member stays large once compressed, and halving the
    // archive cuts inside it.
    for (int i = 0; i < 40000; ++i) {
        body += "b " + QByteArray::number(i * 7919 % 100003) + "\n";
    }
    const std::vector<ArchiveMember> members{{"a.csv", "first\n", Kind::File},
                                             {"b.csv", body, Kind::File},
                                             {"c.csv", "third\n", Kind::File}};
    for (const char* filter : {static_cast<const char*>(nullptr), "gzip"}) {
        QByteArray tar = ArchiveBytes("tar", filter, members);
        // Half the archive keeps a.csv whole and ends inside b.csv.
        tar.truncate(tar.size() / 2);
        const QString cut = folder.write(filter == nullptr ? u"cut.tar"_s : u"cut.tgz"_s, tar);
        inputs = ReadInputs(cut);
        // After the failed b.csv the reader cannot reach c.csv, and says so in a last "!" entry.
        ASSERT_EQ(MemberNames(inputs), (QStringList{u"a.csv"_s, u"b.csv"_s, u"!"_s}))
            << cut.toStdString();
        EXPECT_EQ(inputs[0].lines, QStringList{u"first"_s});
        EXPECT_TRUE(inputs[1].failure.startsWith(u"Cannot read member b.csv of "_s + cut +
                                                 u": damaged ("_s))
            << inputs[1].failure.toStdString();
        // The message names the member after which the archive could not be read.
        EXPECT_TRUE(inputs[2].failure.startsWith(u"Cannot read the members of "_s + cut +
                                                 u" after b.csv: damaged archive ("_s))
            << inputs[2].failure.toStdString();
    }
}

}  // namespace
}  // namespace tallowin
