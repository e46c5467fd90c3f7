#include "core/inputreader.h"

#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <QStringList>
#include <cerrno>
#include <cstring>
#include <utility>

#include "core/compressedstream.h"
#include "core/failure.h"
#include "core/fileopen.h"
#include "core/paths.h"
#include "core/textdecoding.h"
#include "os/filesystem.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

const QStringList kCompressionSuffixes{u"gz"_s, u"bz2"_s, u"xz"_s, u"zst"_s, u"lz4"_s};
// Archives by their whole suffix; a compressed tar also by "NAME.tar.gz" and the like.
const QStringList kArchiveSuffixes{u"zip"_s,  u"7z"_s,  u"tar"_s,  u"tgz"_s, u"tbz"_s,
                                   u"tbz2"_s, u"txz"_s, u"tzst"_s, u"tlz4"_s};

// How much of the file libarchive asks for at a time.
constexpr qsizetype kArchiveReadBytes = qsizetype(64) << 10;

// True when the name ends in "." + suffix after at least one character of its own.
bool EndsWithSuffix(QStringView name, QStringView suffix) {
    const qsizetype dot = name.size() - suffix.size() - 1;
    return dot > 0 && name[dot] == u'.' && name[dot - 1] != u'/' &&
           name.endsWith(suffix, Qt::CaseInsensitive);
}

QString ArchiveReason(archive* handle) {
    const char* reason = archive_error_string(handle);
    return reason != nullptr && *reason != '\0' ? QString::fromUtf8(reason) : u"unknown error"_s;
}

// A member's path as stored, shown as any name is: bytes that are not UTF-8 as their
// Windows-1252 characters.
QString MemberName(archive_entry* entry) {
    const char* utf8 = archive_entry_pathname_utf8(entry);
    const char* bytes = utf8 != nullptr ? utf8 : archive_entry_pathname(entry);
    // Every member has a name, so that it is told from the archive itself.
    if (bytes == nullptr || *bytes == '\0') {
        return u"(unnamed member)"_s;
    }
    return ShownPath(PathFromNativeBytes(bytes));
}

// A tar named without a compression suffix may still be compressed: its first bytes tell.
template <typename Seekable>
std::optional<Compression> CompressionOfContent(Seekable& file) {
    char head[8];
    qsizetype got = 0;
    for (qsizetype more = 1; got < qsizetype(sizeof head) && more > 0; got += more) {
        more = file.read(head + got, qsizetype(sizeof head) - got);
    }
    file.seek(0, SEEK_SET);
    return CompressionOfBytes(QByteArrayView(head, got));
}

}  // namespace

const QStringList& CompressionSuffixes() {
    return kCompressionSuffixes;
}

QStringList ArchiveNamePatterns() {
    QStringList patterns;
    for (const QString& suffix : kArchiveSuffixes) {
        patterns.append(u"*."_s + suffix);
    }
    for (const QString& suffix : kCompressionSuffixes) {
        patterns.append(u"*.tar."_s + suffix);
    }
    return patterns;
}

QStringView NameWithoutCompressionSuffix(QStringView name) {
    for (const QString& suffix : kCompressionSuffixes) {
        if (EndsWithSuffix(name, suffix)) {
            return name.first(name.size() - suffix.size() - 1);
        }
    }
    return name;
}

bool MemberHasExtension(QStringView member, QStringView extension) {
    return EndsWithSuffix(NameWithoutCompressionSuffix(member), extension);
}

InputForm InputFormOfName(QStringView name) {
    for (const QString& suffix : kArchiveSuffixes) {
        if (EndsWithSuffix(name, suffix)) {
            return InputForm::Archive;
        }
    }
    const QStringView inner = NameWithoutCompressionSuffix(name);
    if (inner.size() == name.size()) {
        return InputForm::Plain;
    }
    return EndsWithSuffix(inner, u"tar") ? InputForm::Archive : InputForm::Compressed;
}

// The bytes of a file open for reading, closed with the source.
class InputReader::FileBytes final : public ByteSource {
public:
    FileBytes(File file, QString path) : m_file(std::move(file)), m_path(std::move(path)) {}

    qsizetype read(char* into, qsizetype wanted) override {
        const qsizetype got = m_file.read(into, size_t(wanted));
        if (got < 0) {
            throw Failure(DescribeFileError(errno, m_path));
        }
        return got;
    }

    // As lseek(); fails naming the file.
    qint64 seek(qint64 offset, int whence) {
        const qint64 at = m_file.seek(offset, whence);
        if (at < 0) {
            throw Failure(DescribeFileError(errno, m_path));
        }
        return at;
    }

private:
    File m_file;
    QString m_path;
};

// The members of an archive, read through libarchive from `source`: the file itself (which
// can then be sought in, so a zip is read through its central directory), or the decompressed
// content of a compressed tar. It is also the byte source of the member at hand.
class InputReader::Archive final : public ByteSource {
public:
    Archive(ByteSource& source, FileBytes* seekable, QString path, QString memberExtension)
        : m_source(source),
          m_seekable(seekable),
          m_path(std::move(path)),
          m_memberExtension(std::move(memberExtension)) {
        if (m_memberExtension == kEveryMember) {
            m_memberExtension.clear();
        }
    }
    ~Archive() override { release(); }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    void start() {
        if (!openHandle()) {
            throw Failure(u"Cannot read "_s + shownPath() + u" as an archive: "_s +
                          failureReason());
        }
    }

    // The next member wanted, or false at the end. `problem` is set to why a member whose
    // header was read with a warning cannot be trusted; it is given whatever its name.
    bool nextMember(QString& member, bool& encrypted, QString& problem,
                    const std::function<bool()>& keepGoing) {
        if (m_broken) {
            // The damage left the decompressor unable to go on: the members after this one
            // cannot be reached, unless the archive is read again past it.
            m_broken = false;
            if (!reopenPastDamage()) {
                release();
                throw Failure(archiveDamage(m_member, m_brokenReason));
            }
        }
        for (;;) {
            if (m_handle == nullptr) {
                return false;
            }
            archive_entry* entry = nullptr;
            beginMember();
            const int status = archive_read_next_header(m_handle, &entry);
            if (status == ARCHIVE_EOF) {
                drainSource();
                return false;
            }
            if (status < ARCHIVE_WARN) {
                const QString reason = failureReason();
                release();
                throw Failure(archiveDamage(m_lastMember, reason));
            }
            ++m_headersRead;
            m_lastMember = MemberName(entry);
            problem = status == ARCHIVE_WARN ? headerWarning() : QString();
            const bool wanted = archive_entry_filetype(entry) == AE_IFREG &&
                                archive_entry_hardlink(entry) == nullptr &&
                                (m_memberExtension.isEmpty() ||
                                 MemberHasExtension(m_lastMember, m_memberExtension));
            if (wanted || !problem.isEmpty()) {
                member = m_lastMember;
                m_member = m_lastMember;
                encrypted = archive_entry_is_data_encrypted(entry) != 0;
                return true;
            }
            if (keepGoing && !keepGoing()) {
                return false;
            }
        }
    }

    // Served from libarchive's own blocks, so that what it decompresses, and where it finds
    // damage, does not depend on how much is asked for at a time.
    qsizetype read(char* into, qsizetype wanted) override {
        while (m_pending.isEmpty()) {
            if (m_offset < m_blockOffset) {
                // A hole of a sparse member reads as zero bytes.
                const qsizetype zeros =
                    qsizetype(qMin<la_int64_t>(m_blockOffset - m_offset, wanted));
                std::memset(into, 0, size_t(zeros));
                m_offset += zeros;
                return zeros;
            }
            if (m_blockOffset >= 0 && m_blockSize > 0) {
                m_pending = QByteArrayView(m_block, m_blockSize);
                m_blockSize = 0;
                break;
            }
            if (!m_failureAfterBlock.isEmpty()) {
                throw Failure(std::exchange(m_failureAfterBlock, QString()));
            }
            if (m_memberDone) {
                return 0;
            }
            nextBlock();
        }
        const qsizetype given = qMin(wanted, m_pending.size());
        std::memcpy(into, m_pending.data(), size_t(given));
        m_pending = m_pending.sliced(given);
        m_offset += given;
        return given;
    }
    QString shownPath() const { return ShownPath(m_path); }

private:
    bool openHandle() {
        m_handle = archive_read_new();
        if (m_handle == nullptr) {
            throw std::bad_alloc();
        }
        archive_read_support_format_zip(m_handle);
        archive_read_support_format_7zip(m_handle);
        archive_read_support_format_tar(m_handle);
        archive_read_support_format_empty(m_handle);
        archive_read_set_callback_data(m_handle, this);
        archive_read_set_read_callback(m_handle, &Archive::pull);
        if (m_seekable != nullptr) {
            archive_read_set_seek_callback(m_handle, &Archive::seek);
            archive_read_set_skip_callback(m_handle, &Archive::skip);
        }
        return archive_read_open1(m_handle) == ARCHIVE_OK;
    }

    // A zip on disk is read again from its central directory, past the members already met.
    bool reopenPastDamage() {
        if (m_seekable == nullptr || m_handle == nullptr ||
            (archive_format(m_handle) & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_ZIP) {
            return false;
        }
        release();
        m_sourceFailure.clear();
        m_seekable->seek(0, SEEK_SET);
        if (!openHandle()) {
            return false;
        }
        for (qsizetype k = 0; k < m_headersRead; ++k) {
            archive_entry* entry = nullptr;
            if (archive_read_next_header(m_handle, &entry) < ARCHIVE_WARN) {
                return false;
            }
        }
        return true;
    }

    // libarchive's source: the next bytes of the archive, valid until it asks again. A
    // failure of the source is kept and told as the archive's damage.
    static la_ssize_t pull(archive* handle, void* self, const void** block) {
        auto* archive = static_cast<Archive*>(self);
        archive->m_buffer.resize(kArchiveReadBytes);
        try {
            const qsizetype got =
                archive->m_source.read(archive->m_buffer.data(), archive->m_buffer.size());
            *block = archive->m_buffer.constData();
            return la_ssize_t(got);
        } catch (const DamagedStream& failure) {
            archive->m_sourceFailure = failure.reason();
        } catch (const Failure& failure) {
            archive->m_sourceFailure = failure.description();
        }
        archive_set_error(handle, EIO, "%s", archive->m_sourceFailure.toUtf8().constData());
        return -1;
    }

    static la_int64_t seek(archive* /*handle*/, void* self, la_int64_t offset, int whence) {
        auto* archive = static_cast<Archive*>(self);
        try {
            return archive->m_seekable->seek(offset, whence);
        } catch (const Failure& failure) {
            archive->m_sourceFailure = failure.description();
            return ARCHIVE_FATAL;
        }
    }

    static la_int64_t skip(archive* handle, void* self, la_int64_t request) {
        auto* archive = static_cast<Archive*>(self);
        const la_int64_t from = seek(handle, self, 0, SEEK_CUR);
        if (from < 0 || seek(handle, self, request, SEEK_CUR) < 0) {
            return 0;  // libarchive reads through what it cannot skip
        }
        (void)archive;
        return request;
    }

    QString failureReason() const { return ArchiveReason(m_handle); }

    // A decompressed source is read to its end after the archive's own end, so that its
    // checksums, which follow the data, are checked.
    void drainSource() {
        if (m_seekable != nullptr) {
            return;
        }
        m_buffer.resize(kArchiveReadBytes);
        try {
            while (m_source.read(m_buffer.data(), m_buffer.size()) > 0) {
            }
        } catch (const DamagedStream& failure) {
            release();
            throw Failure(archiveDamage(m_lastMember, failure.reason()));
        }
    }

    // Why a header read with a warning is not to be trusted, or nothing for a warning that
    // leaves the member's name and content as they are: a name that cannot be shown in the
    // system's character set is read through its UTF-8 form anyway.
    QString headerWarning() const {
        const QString reason = ArchiveReason(m_handle);
        if (reason.contains(u"convert"_s, Qt::CaseInsensitive)) {
            return {};
        }
        return u"Cannot read member "_s + m_lastMember + u" of "_s + shownPath() +
               u": damaged header ("_s + reason + u')';
    }

    // Takes libarchive's next block of the member; fails naming the member and why.
    void nextBlock() {
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(m_handle, &block, &size, &offset);
        if (status == ARCHIVE_EOF) {
            m_memberDone = true;
            return;
        }
        if (status < ARCHIVE_OK) {
            const QString reason = failureReason();
            m_memberDone = true;
            if (status <= ARCHIVE_FATAL) {
                m_broken = true;
                m_brokenReason = reason;
            }
            const QString failure = u"Cannot read member "_s + m_member + u" of "_s + shownPath() +
                                    u": damaged ("_s + reason + u')';
            // A warning can come with the member's last bytes (a zip's checksum is compared
            // as its data ends): they are given, the failure follows them.
            if (status == ARCHIVE_WARN && block != nullptr && size > 0) {
                m_failureAfterBlock = failure;
            } else {
                throw Failure(failure);
            }
        }
        m_block = static_cast<const char*>(block);
        m_blockSize = qsizetype(size);
        m_blockOffset = offset;
    }

    // The members after `member` (none read yet: null) cannot be reached.
    QString archiveDamage(const QString& member, const QString& reason) const {
        return u"Cannot read the members of "_s + shownPath() +
               (member.isNull() ? QString() : u" after "_s + member) + u": damaged archive ("_s +
               reason + u')';
    }

    // A member begins: nothing of it is taken yet.
    void beginMember() {
        m_pending = {};
        m_block = nullptr;
        m_blockSize = 0;
        m_blockOffset = -1;
        m_offset = 0;
        m_memberDone = false;
        m_failureAfterBlock.clear();
    }

    void release() {
        if (m_handle != nullptr) {
            archive_read_free(m_handle);
            m_handle = nullptr;
        }
    }

    ByteSource& m_source;
    FileBytes* m_seekable;  // the file itself, when it is the source
    QString m_path;
    QString m_memberExtension;
    archive* m_handle = nullptr;
    QByteArray m_buffer;      // what the source gave libarchive last
    QString m_sourceFailure;  // why the source failed, if it did
    qsizetype m_headersRead = 0;
    // The member being read: libarchive's block at hand, what of it is still to give, and how
    // far into the member reading has come.
    const char* m_block = nullptr;
    qsizetype m_blockSize = 0;
    la_int64_t m_blockOffset = -1;
    QByteArrayView m_pending;
    la_int64_t m_offset = 0;
    bool m_memberDone = false;
    QString m_failureAfterBlock;  // told once the block at hand is given
    bool m_broken = false;        // a read failed past repair
    QString m_brokenReason;
    QString m_member;      // the member being read
    QString m_lastMember;  // the last member met, read or not
};

InputReader::InputReader(qsizetype blockBytes) : m_reader(blockBytes) {}

InputReader::~InputReader() {
    close();
}

void InputReader::open(const QString& path, bool decodeBytes, const QString& memberExtension) {
    close();
    m_decodeBytes = decodeBytes;
    m_form = IsStandardInput(path) ? InputForm::Plain : InputFormOfName(path);
    if (m_form == InputForm::Plain) {
        m_reader.open(path, decodeBytes);
        m_plainGiven = false;
        return;
    }
    m_file = std::make_unique<FileBytes>(OpenRegularFile(path), path);
    m_path = path;
    std::optional<Compression> compression = CompressionOfName(path);
    if (m_form == InputForm::Archive && !compression) {
        compression = CompressionOfContent(*m_file);
    }
    if (compression) {
        m_stream = std::make_unique<DecompressingSource>(*m_file, *compression, ShownPath(path),
                                                         u"damaged compressed data"_s);
    }
    if (m_form == InputForm::Compressed) {
        m_plainGiven = false;
        return;
    }
    ByteSource& source = m_stream != nullptr ? static_cast<ByteSource&>(*m_stream) : *m_file;
    m_archive = std::make_unique<Archive>(source, m_stream != nullptr ? nullptr : m_file.get(),
                                          path, memberExtension);
    m_archive->start();
}

void InputReader::close() {
    m_reader.close();
    m_memberStream.reset();
    m_archive.reset();
    m_stream.reset();
    m_file.reset();
    m_memberFailure.clear();
}

bool InputReader::nextInput(QString& member, const std::function<bool()>& keepGoing) {
    m_memberFailure.clear();
    if (m_form == InputForm::Plain) {
        member.clear();
        const bool first = !m_plainGiven;
        m_plainGiven = true;
        return first && m_reader.isOpen();
    }
    m_reader.close();
    m_memberStream.reset();
    if (m_form == InputForm::Compressed) {
        member.clear();
        if (m_plainGiven || m_stream == nullptr) {
            return false;
        }
        m_plainGiven = true;
        openInput(*m_stream);
        return true;
    }
    if (m_archive == nullptr) {
        return false;
    }
    bool encrypted = false;
    QString problem;
    if (!m_archive->nextMember(member, encrypted, problem, keepGoing)) {
        return false;
    }
    if (!problem.isEmpty()) {
        m_memberFailure = problem;
        return true;
    }
    if (encrypted) {
        m_memberFailure = u"Cannot read member "_s + member + u" of "_s + m_archive->shownPath() +
                          u": it is encrypted"_s;
        return true;
    }
    ByteSource* source = m_archive.get();
    if (const std::optional<Compression> compression = CompressionOfName(member);
        compression && InputFormOfName(member) == InputForm::Compressed) {
        m_memberStream = std::make_unique<DecompressingSource>(
            *m_archive, *compression, u"member "_s + member + u" of "_s + m_archive->shownPath(),
            u"damaged"_s);
        source = m_memberStream.get();
    }
    openInput(*source);
    return true;
}

// Opens the reader on the input's bytes; a failure of its first bytes is the input's.
void InputReader::openInput(ByteSource& source) {
    try {
        m_reader.open(source, m_decodeBytes);
    } catch (const Failure& failure) {
        m_memberFailure = failure.description();
    }
}

bool InputReader::readContent(qint64 from, qint64 count, QByteArray& into,
                              const std::function<bool()>& keepGoing) {
    if (!m_memberFailure.isEmpty()) {
        throw Failure(m_memberFailure);
    }
    return m_reader.isOpen() && m_reader.readContent(from, count, into, keepGoing);
}

std::optional<InputText> InputRereader::read(const QString& path, const QString& memberExtension,
                                             qsizetype ordinal, qint64 from, qint64 to,
                                             const std::function<bool()>& keepGoing) {
    const QString changed = u"Cannot read "_s + ShownPath(path) + u" again: it has changed"_s;
    if (!m_open || m_path != path || m_ordinal != ordinal || from < m_at) {
        m_open = false;
        m_reader.open(path, false, memberExtension);
        QString member;
        for (qsizetype k = 0; k <= ordinal; ++k) {
            if (!m_reader.nextInput(member)) {
                throw Failure(changed);
            }
        }
        m_open = true;
        m_path = path;
        m_ordinal = ordinal;
        m_at = 0;
    }
    QByteArray bytes;
    const bool read = m_reader.readContent(from - m_at, to - from, bytes, keepGoing);
    m_at = to;
    if (!read) {
        m_open = false;
        if (keepGoing && !keepGoing()) {
            return std::nullopt;
        }
        throw Failure(changed);
    }
    const TextEncoding encoding = m_reader.mark().encoding;
    InputText span;
    if ((encoding == TextEncoding::Utf8 || encoding == TextEncoding::SystemCodePage) &&
        IsValidUtf8(bytes)) {
        span.isUtf8 = true;
        span.utf8 = std::move(bytes);
    } else {
        AppendDecoded(span.text, bytes, encoding);
    }
    return span;
}

bool InputReader::next(TextBlock& block) {
    if (!m_memberFailure.isEmpty()) {
        const QString failure = m_memberFailure;
        m_memberFailure.clear();
        throw Failure(failure);
    }
    if (!m_reader.isOpen()) {
        return false;
    }
    return m_reader.next(block);
}

}  // namespace tallowin
