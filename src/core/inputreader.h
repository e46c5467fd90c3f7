#pragma once

#include <QString>
#include <QStringView>
#include <functional>
#include <memory>
#include <optional>

#include "core/blockreader.h"

namespace tallowin {

// What a file's name says it holds.
enum class InputForm {
    Plain,       // text, read as it is
    Compressed,  // one compressed stream (".gz", ".bz2", ".xz", ".zst", ".lz4"): its content
    Archive,     // members (".zip", ".7z", ".tar" and compressed tars): each regular one
};

// The form of a file by the end of its name, case ignored.
InputForm InputFormOfName(QStringView name);

// The name without its compression suffix ("a.csv.gz" gives "a.csv"), or the name itself.
QStringView NameWithoutCompressionSuffix(QStringView name);

// Whether an archive member of this name is read for an extension: its name ends in "." +
// `extension` (case ignored), with or without a compression suffix.
bool MemberHasExtension(QStringView member, QStringView extension);

// The compression suffixes, without their dot: "gz", "bz2", "xz", "zst", "lz4".
const QStringList& CompressionSuffixes();

// The name patterns of the archives read: "*.zip", "*.7z", "*.tar", "*.tgz", …, and "*.tar"
// with each compression suffix.
QStringList ArchiveNamePatterns();

// Every member of an archive is read.
inline const QString kEveryMember = QStringLiteral("*");

// Reads one input file in bounded blocks of whole lines (as BlockReader does) whatever its
// form: a plain file is one input; a compressed file is one input, its decompressed content;
// an archive is one input per regular member, in stored order, decompressed while read and
// never written to disk. The decoding rules (byte-order mark, UTF-8 with the Windows-1252
// fallback, line ends) apply to each input's content on its own.
class InputReader {
public:
    explicit InputReader(qsizetype blockBytes = BlockReader::kDefaultBlockBytes);
    ~InputReader();
    InputReader(const InputReader&) = delete;
    InputReader& operator=(const InputReader&) = delete;

    // Opens the file at `path` (kStandardInputPath is read as a plain file). Of an archive,
    // only members whose names end in "." + `memberExtension` (case ignored), with or without
    // a compression suffix, are read; every member with kEveryMember or an empty extension. A
    // compressed member is read as its content. Fails as BlockReader::open does, and
    // for an archive whose start cannot be read, with a Failure naming the file and why.
    void open(const QString& path, bool decodeBytes, const QString& memberExtension = {});
    void close();
    // True when the open file is one input (not an archive): its next input is known at once.
    bool isSingleInput() const { return m_form != InputForm::Archive; }
    // See BlockReader::setCancel.
    void setCancel(const std::atomic<bool>* cancel) { m_reader.setCancel(cancel); }

    // Moves to the next input of the file and answers its member name (the member's path
    // inside the archive; empty for the file itself), or false when there are no more. Asks
    // `keepGoing` between members it passes over (folders, unwanted names), so that a long
    // archive of them can be given up: false from it ends the file. A damaged archive fails
    // with a Failure naming the file and why; the file then has no more inputs.
    bool nextInput(QString& member, const std::function<bool()>& keepGoing = {});

    // The next block of the current input; false once it is done. A member that is encrypted
    // or damaged fails with a Failure naming the archive, the member and why; the inputs
    // after it can still be read.
    bool next(TextBlock& block);

    // See BlockReader: for the files opened from now on.
    void splitLinesLongerThan(qint64 bytes) { m_reader.splitLinesLongerThan(bytes); }
    // See BlockReader::readContent, for the current input before its first block.
    bool readContent(qint64 from, qint64 count, QByteArray& into,
                     const std::function<bool()>& keepGoing);
    ByteOrderMark mark() const { return m_reader.mark(); }

private:
    class FileBytes;
    class Archive;

    void openInput(ByteSource& source);

    BlockReader m_reader;
    bool m_decodeBytes = false;
    InputForm m_form = InputForm::Plain;
    bool m_plainGiven = false;
    QString m_path;
    std::unique_ptr<FileBytes> m_file;           // a compressed file or an archive
    std::unique_ptr<ByteSource> m_stream;        // its decompressed content, if compressed
    std::unique_ptr<Archive> m_archive;          // its members, if an archive
    std::unique_ptr<ByteSource> m_memberStream;  // a compressed member's content
    QString m_memberFailure;  // why the current member cannot be read, if it cannot
};

// A span of an input's text: its bytes when they are valid UTF-8 (the encoding of the same
// text), else the text decoded.
struct InputText {
    bool isUtf8 = false;
    QByteArray utf8;
    QString text;
};

// Reads spans of an input again, in order: the reader opened for one span goes on to the
// next of the same input, so an input is read at most once more however many spans are asked.
class InputRereader final {
public:
    // The text of input `ordinal` (0 for the first input nextInput() gives) of the file at
    // `path` between two offsets of its blocks (TextBlock::offset), decoded as its blocks were.
    // Nothing when `keepGoing` said no; fails as reading does, and when the input no longer
    // reaches that far.
    std::optional<InputText> read(const QString& path, const QString& memberExtension,
                                  qsizetype ordinal, qint64 from, qint64 to,
                                  const std::function<bool()>& keepGoing);

private:
    InputReader m_reader;
    bool m_open = false;
    QString m_path;
    qsizetype m_ordinal = -1;
    qint64 m_at = 0;  // how far into the input's content reading has come
};

}  // namespace tallowin
