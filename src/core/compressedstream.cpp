#include "core/compressedstream.h"

#include <archive.h>
#include <zlib.h>

#include <QByteArrayView>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

// How much of the stream is taken from upstream at a time.
constexpr qsizetype kInputBytes = qsizetype(64) << 10;

struct Format {
    Compression compression;
    const char* name;
    const char* withArticle;  // "a gzip", "an xz"
    QByteArrayView magic;     // the first bytes every stream of the format starts with
};

const Format kFormats[] = {
    {Compression::Gzip, "gzip", "a gzip", QByteArrayView("\x1F\x8B", 2)},
    {Compression::Bzip2, "bzip2", "a bzip2", QByteArrayView("BZh", 3)},
    {Compression::Xz, "xz", "an xz",
     QByteArrayView("\xFD"
                    "7zXZ\0",
                    6)},
    {Compression::Zstd, "zstd", "a zstd", QByteArrayView("\x28\xB5\x2F\xFD", 4)},
    {Compression::Lz4, "lz4", "an lz4", QByteArrayView("\x04\x22\x4D\x18", 4)},
};

// The older lz4 frame, which the lz4 program still reads.
const QByteArrayView kLegacyLz4Magic("\x02\x21\x4C\x18", 4);

const Format& FormatOf(Compression compression) {
    return kFormats[int(compression)];
}

struct Suffix {
    const char16_t* suffix;
    Compression compression;
};

// The one-stream suffixes, and the short names of compressed tars.
const Suffix kSuffixes[] = {
    {u"gz", Compression::Gzip},   {u"tgz", Compression::Gzip},   {u"bz2", Compression::Bzip2},
    {u"tbz", Compression::Bzip2}, {u"tbz2", Compression::Bzip2}, {u"xz", Compression::Xz},
    {u"txz", Compression::Xz},    {u"zst", Compression::Zstd},   {u"tzst", Compression::Zstd},
    {u"lz4", Compression::Lz4},   {u"tlz4", Compression::Lz4},
};

}  // namespace

std::optional<Compression> CompressionOfName(QStringView name) {
    for (const Suffix& entry : kSuffixes) {
        const QStringView suffix(entry.suffix);
        const qsizetype dot = name.size() - suffix.size() - 1;
        if (dot > 0 && name[dot] == u'.' && name[dot - 1] != u'/' &&
            name.endsWith(suffix, Qt::CaseInsensitive)) {
            return entry.compression;
        }
    }
    return std::nullopt;
}

std::optional<Compression> CompressionOfBytes(QByteArrayView head) {
    for (const Format& format : kFormats) {
        if (head.startsWith(format.magic)) {
            return format.compression;
        }
    }
    if (head.startsWith(kLegacyLz4Magic)) {
        return Compression::Lz4;
    }
    return std::nullopt;
}

QString CompressionName(Compression compression) {
    return QString::fromLatin1(FormatOf(compression).name);
}

// Takes the stream from upstream and gives its decompressed bytes.
class DecompressingSource::Decoder {
public:
    Decoder(ByteSource& upstream, Compression compression, QString subject, QString damage)
        : m_format(FormatOf(compression)),
          m_upstream(upstream),
          m_subject(std::move(subject)),
          m_damage(std::move(damage)) {}
    virtual ~Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    qsizetype read(char* into, qsizetype wanted) {
        if (m_failure) {
            std::rethrow_exception(m_failure);
        }
        if (!m_started) {
            m_started = true;
            m_nothing = !checkMagic();
            if (!m_nothing) {
                begin();
            }
        }
        // A stream of no bytes at all is read as nothing, however often it is asked.
        return m_nothing ? 0 : decode(into, wanted);
    }

protected:
    // Starts decoding once the stream's first bytes are known to be the format's.
    virtual void begin() = 0;
    virtual qsizetype decode(char* into, qsizetype wanted) = 0;

    DamagedStream damaged(const QString& reason) const {
        return DamagedStream(
            u"Cannot read "_s + m_subject + u": "_s + m_damage + u" ("_s + reason + u')', reason);
    }
    [[noreturn]] void failDamaged(const QString& reason) const { throw damaged(reason); }
    // A failure met after some bytes were decoded: they are given first, it follows.
    void failLater(const QString& reason) { m_failure = std::make_exception_ptr(damaged(reason)); }

    // The stream's bytes not decoded yet, read from upstream when there are none: empty only
    // at the stream's end. Valid until the next call.
    QByteArrayView input() {
        if (m_pending.isEmpty() && !m_atEnd) {
            m_buffer.resize(kInputBytes);
            const qsizetype got = m_upstream.read(m_buffer.data(), kInputBytes);
            m_atEnd = got == 0;
            m_pending = QByteArrayView(m_buffer.constData(), got);
        }
        return m_pending;
    }
    // What of the input is at hand without reading upstream.
    QByteArrayView pendingInput() const { return m_pending; }
    // The first `count` bytes of input() were decoded.
    void consume(qsizetype count) { m_pending = m_pending.sliced(count); }

    const Format& m_format;

private:
    // Reads enough of the start to know that it is the format's, leaving it to be decoded;
    // false for nothing at all.
    bool checkMagic() {
        const QByteArrayView magic = m_format.magic;
        m_buffer.resize(kInputBytes);
        qsizetype got = 0;
        while (got < magic.size()) {
            const qsizetype more = m_upstream.read(m_buffer.data() + got, kInputBytes - got);
            if (more == 0) {
                m_atEnd = true;
                break;
            }
            got += more;
        }
        m_pending = QByteArrayView(m_buffer.constData(), got);
        if (got == 0) {
            return false;
        }
        const QByteArrayView head = m_pending.first(std::min(got, magic.size()));
        const bool legacyLz4 =
            m_format.compression == Compression::Lz4 && kLegacyLz4Magic.startsWith(head);
        if (!magic.startsWith(head) && !legacyLz4) {
            const QString reason =
                u"not "_s + QString::fromLatin1(m_format.withArticle) + u" file"_s;
            throw DamagedStream(u"Cannot read "_s + m_subject + u": "_s + reason, reason);
        }
        if (head.size() < magic.size()) {
            failDamaged(u"it ends inside the "_s + QString::fromLatin1(m_format.name) +
                        u" header"_s);
        }
        return true;
    }

    ByteSource& m_upstream;
    QString m_subject;
    QString m_damage;
    QByteArray m_buffer;
    QByteArrayView m_pending;
    bool m_atEnd = false;
    bool m_started = false;
    bool m_nothing = false;  // the stream had no bytes
    std::exception_ptr m_failure;
};

namespace {

// gzip as the gzip program reads it: member after member, each one's CRC-32 and length
// checked by inflate(); zero bytes after the last member are padding.
class GzipDecoder final : public DecompressingSource::Decoder {
public:
    using Decoder::Decoder;
    ~GzipDecoder() override {
        if (m_open) {
            inflateEnd(&m_stream);
        }
    }
    GzipDecoder(const GzipDecoder&) = delete;
    GzipDecoder& operator=(const GzipDecoder&) = delete;

protected:
    void begin() override {
        // 16 + window bits: the gzip wrapper, whose header and trailer inflate() checks.
        if (inflateInit2(&m_stream, 16 + MAX_WBITS) != Z_OK) {
            throw std::bad_alloc();
        }
        m_open = true;
    }

    qsizetype decode(char* into, qsizetype wanted) override {
        if (wanted <= 0) {
            return 0;
        }
        for (;;) {
            if (m_between && !nextMember()) {
                return 0;
            }
            // Output inflate() holds back for want of room is given before more input is
            // asked for: the next read may fail, and what was decompressed stays given
            // however little the caller asks for at a time.
            QByteArrayView in = pendingInput();
            if (in.isEmpty()) {
                const qsizetype made = inflateInto({}, into, wanted);
                if (made > 0) {
                    return made;
                }
                if (m_between) {
                    continue;
                }
                in = input();
                if (in.isEmpty()) {
                    failDamaged(u"it ends before the end of the gzip data"_s);
                }
            }
            const qsizetype made = inflateInto(in, into, wanted);
            if (made > 0) {
                return made;
            }
        }
    }

private:
    // One inflate() over `in` (empty: none) into `into`: answers the bytes made, takes what it
    // used of the input, notes a member's end, and fails on damage (later, when bytes were
    // made before it).
    qsizetype inflateInto(QByteArrayView in, char* into, qsizetype wanted) {
        const uInt given = uInt(std::min<qsizetype>(in.size(), kInputBytes));
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        m_stream.avail_in = given;
        m_stream.next_out = reinterpret_cast<Bytef*>(into);
        m_stream.avail_out = uInt(std::min<qsizetype>(wanted, qsizetype(1) << 30));
        const int status = inflate(&m_stream, Z_NO_FLUSH);
        const qsizetype made = qsizetype(m_stream.next_out - reinterpret_cast<Bytef*>(into));
        if (given > 0) {
            consume(qsizetype(given - m_stream.avail_in));
        }
        if (status == Z_STREAM_END) {
            m_between = true;
        } else if (status == Z_MEM_ERROR) {
            throw std::bad_alloc();
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            const QString reason =
                m_stream.msg != nullptr ? QString::fromUtf8(m_stream.msg) : u"unknown error"_s;
            if (made == 0) {
                failDamaged(reason);
            }
            failLater(reason);
        }
        return made;
    }

    // After a member's end: another member, zero padding, or the end. False at the end.
    bool nextMember() {
        for (QByteArrayView in = input(); !in.isEmpty(); in = input()) {
            if (in.front() != '\0') {
                if (m_padding || in.front() != '\x1F') {
                    failDamaged(u"data after the end of the gzip data"_s);
                }
                if (inflateReset(&m_stream) != Z_OK) {
                    throw std::bad_alloc();
                }
                m_between = false;
                return true;
            }
            consume(std::find_if(in.begin(), in.end(), [](char c) { return c != '\0'; }) -
                    in.begin());
            m_padding = true;
        }
        return false;
    }

    z_stream m_stream{};
    bool m_open = false;
    bool m_between = false;  // a member ended; the next has not begun
    bool m_padding = false;  // zero bytes followed the last member
};

// bzip2, xz, zstd and lz4 through libarchive, which checks each format's own checksums; only
// the one filter the name asks for is enabled, so nothing else is taken for it.
class LibraryDecoder final : public DecompressingSource::Decoder {
public:
    using Decoder::Decoder;
    ~LibraryDecoder() override {
        if (m_handle != nullptr) {
            archive_read_free(m_handle);
        }
    }
    LibraryDecoder(const LibraryDecoder&) = delete;
    LibraryDecoder& operator=(const LibraryDecoder&) = delete;

protected:
    void begin() override {
        m_handle = archive_read_new();
        if (m_handle == nullptr) {
            throw std::bad_alloc();
        }
        const int filter = supportFilter();
        archive_read_support_format_raw(m_handle);
        // A stream whose content is nothing.
        archive_read_support_format_empty(m_handle);
        int status = archive_read_open(m_handle, this, nullptr, &LibraryDecoder::pull, nullptr);
        archive_entry* entry = nullptr;
        if (status == ARCHIVE_OK) {
            status = archive_read_next_header(m_handle, &entry);
        }
        passOnUpstreamFailure();
        if (status < ARCHIVE_WARN) {
            failDamaged(libraryReason());
        }
        // The filter's own test of the header did not take the stream.
        if (archive_filter_code(m_handle, 0) != filter) {
            failDamaged(u"a damaged "_s + QString::fromLatin1(m_format.name) + u" header"_s);
        }
        m_empty = status == ARCHIVE_EOF;
    }

    qsizetype decode(char* into, qsizetype wanted) override {
        if (m_empty) {
            return 0;
        }
        // Block by block as the filter gives them, so the bytes given before a failure do not
        // depend on how much the caller asks for at a time.
        while (m_block.isEmpty()) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int status = archive_read_data_block(m_handle, &block, &size, &offset);
            if (status == ARCHIVE_EOF) {
                return 0;
            }
            if (status != ARCHIVE_OK) {
                passOnUpstreamFailure();
                failDamaged(libraryReason());
            }
            m_block = QByteArrayView(static_cast<const char*>(block), qsizetype(size));
        }
        const qsizetype given = std::min(wanted, m_block.size());
        std::memcpy(into, m_block.data(), size_t(given));
        m_block = m_block.sliced(given);
        return given;
    }

private:
    // Enables the filter of the format and answers its code.
    int supportFilter() {
        switch (m_format.compression) {
            case Compression::Gzip:
                archive_read_support_filter_gzip(m_handle);
                return ARCHIVE_FILTER_GZIP;
            case Compression::Bzip2:
                archive_read_support_filter_bzip2(m_handle);
                return ARCHIVE_FILTER_BZIP2;
            case Compression::Xz:
                archive_read_support_filter_xz(m_handle);
                return ARCHIVE_FILTER_XZ;
            case Compression::Zstd:
                archive_read_support_filter_zstd(m_handle);
                return ARCHIVE_FILTER_ZSTD;
            case Compression::Lz4:
                archive_read_support_filter_lz4(m_handle);
                return ARCHIVE_FILTER_LZ4;
        }
        return ARCHIVE_FILTER_NONE;
    }

    // libarchive's source: the stream's bytes, valid until it asks again.
    static la_ssize_t pull(archive* handle, void* self, const void** block) {
        auto* decoder = static_cast<LibraryDecoder*>(self);
        try {
            const QByteArrayView in = decoder->input();
            decoder->consume(in.size());
            *block = in.data();
            return la_ssize_t(in.size());
        } catch (...) {
            decoder->m_upstreamFailure = std::current_exception();
            archive_set_error(handle, EIO, "read failed");
            return -1;
        }
    }

    void passOnUpstreamFailure() {
        if (m_upstreamFailure) {
            std::rethrow_exception(std::exchange(m_upstreamFailure, nullptr));
        }
    }

    QString libraryReason() const {
        const char* reason = archive_error_string(m_handle);
        return reason != nullptr && *reason != '\0' ? QString::fromUtf8(reason)
                                                    : u"unknown error"_s;
    }

    archive* m_handle = nullptr;
    bool m_empty = false;    // the content is nothing
    QByteArrayView m_block;  // the rest of the block the filter gave last
    std::exception_ptr m_upstreamFailure;
};

}  // namespace

DecompressingSource::DecompressingSource(ByteSource& upstream, Compression compression,
                                         QString subject, QString damage)
    : m_upstream(upstream) {
    if (compression == Compression::Gzip) {
        m_decoder = std::make_unique<GzipDecoder>(upstream, compression, std::move(subject),
                                                  std::move(damage));
    } else {
        m_decoder = std::make_unique<LibraryDecoder>(upstream, compression, std::move(subject),
                                                     std::move(damage));
    }
}

DecompressingSource::~DecompressingSource() = default;

qsizetype DecompressingSource::read(char* into, qsizetype wanted) {
    return m_decoder->read(into, wanted);
}

}  // namespace tallowin
