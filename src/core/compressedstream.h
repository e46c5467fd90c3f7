#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <memory>
#include <optional>

#include "core/blockreader.h"
#include "core/failure.h"

namespace tallowin {

// The one-stream compressions read, each named by its suffixes.
enum class Compression { Gzip, Bzip2, Xz, Zstd, Lz4 };

// The compression a name asks for by its end, case ignored: "a.csv.gz" and "a.tgz" gzip,
// "a.tar.xz" xz; none for any other name.
std::optional<Compression> CompressionOfName(QStringView name);

// The compression whose stream starts with these bytes, if any.
std::optional<Compression> CompressionOfBytes(QByteArrayView head);

// "gzip", "bzip2", "xz", "zstd", "lz4".
QString CompressionName(Compression compression);

// A compressed stream that cannot be read on: not in its format, damaged, or cut short. The
// description names what was read and why; reason() is the why alone.
class DamagedStream final : public Failure {
public:
    DamagedStream(QString description, QString reason)
        : Failure(std::move(description)), m_reason(std::move(reason)) {}
    const QString& reason() const { return m_reason; }

private:
    QString m_reason;
};

// The decompressed content of a stream that `upstream` gives, read as the stream's own
// program reads it: gzip member after member, every member's CRC-32 and length checked;
// bzip2, xz, zstd and lz4 with their checksums where the stream carries them. Bytes that are
// not in the format (a text file named .gz), a header cut short, damaged data, a checksum that
// does not match and data after the end of the stream each fail with a DamagedStream; what
// was decompressed before stays given. Nothing at all is an empty stream. Failures of
// `upstream` itself pass through as they are.
class DecompressingSource final : public ByteSource {
public:
    // `subject` names the stream in failures ("/d/a.csv.gz", "member a.csv.gz of /d/b.zip");
    // `damage` is what a damaged one is said to be ("damaged compressed data").
    DecompressingSource(ByteSource& upstream, Compression compression, QString subject,
                        QString damage);
    ~DecompressingSource() override;
    DecompressingSource(const DecompressingSource&) = delete;
    DecompressingSource& operator=(const DecompressingSource&) = delete;

    qsizetype read(char* into, qsizetype wanted) override;
    bool readyNow() const override { return m_upstream.readyNow(); }

    class Decoder;

private:
    ByteSource& m_upstream;
    std::unique_ptr<Decoder> m_decoder;
};

}  // namespace tallowin
