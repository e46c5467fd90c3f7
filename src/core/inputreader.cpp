#include "core/inputreader.h"

#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <QStringList>
#include <cerrno>
#include <cstring>

#include "core/failure.h"
#include "core/paths.h"
#include "core/textfilereader.h"
#include "platform/filesystem.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

const QStringList kCompressionSuffixes{u"gz"_s, u"bz2"_s, u"xz"_s, u"zst"_s, u"lz4"_s};
// Archives by their whole suffix; a compressed tar also by "NAME.tar.gz" and the like.
const QStringList kArchiveSuffixes{u"zip"_s,  u"7z"_s,  u"tar"_s,  u"tgz"_s, u"tbz"_s,
                                   u"tbz2"_s, u"txz"_s, u"tzst"_s, u"tlz4"_s};

// How much of the file libarchive asks for at a time.
constexpr size_t kArchiveReadBytes = size_t(64) << 10;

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

// The compressions read are built in; none is handed to an outside program, whatever the
// data's first bytes claim.
void SupportCompressions(archive* handle) {
    archive_read_support_filter_gzip(handle);
    archive_read_support_filter_bzip2(handle);
    archive_read_support_filter_xz(handle);
    archive_read_support_filter_lzma(handle);
    archive_read_support_filter_zstd(handle);
    archive_read_support_filter_lz4(handle);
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

// A file read through libarchive: its one compressed stream, or its members. It is also the
// byte source of the member at hand.
class InputReader::Archive final : public ByteSource {
public:
    Archive(int fd, QString path, InputForm form, QString memberExtension)
        : m_fd(fd),
          m_path(std::move(path)),
          m_form(form),
          m_memberExtension(std::move(memberExtension)) {
        if (m_memberExtension == kEveryMember) {
            m_memberExtension.clear();
        }
    }
    ~Archive() override {
        release();
        TheFileSystem().close(m_fd);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    void start() {
        m_handle = archive_read_new();
        if (m_handle == nullptr) {
            throw std::bad_alloc();
        }
        SupportCompressions(m_handle);
        if (m_form == InputForm::Compressed) {
            archive_read_support_format_raw(m_handle);
            // Nothing at all, compressed or not, is an empty stream rather than a damaged one.
            archive_read_support_format_empty(m_handle);
        } else {
            archive_read_support_format_zip(m_handle);
            archive_read_support_format_7zip(m_handle);
            archive_read_support_format_tar(m_handle);
            archive_read_support_format_empty(m_handle);
        }
        if (archive_read_open_fd(m_handle, m_fd, kArchiveReadBytes) != ARCHIVE_OK) {
            throw Failure(m_form == InputForm::Compressed
                              ? u"Cannot read "_s + shownPath() + u" as a compressed file: "_s +
                                    ArchiveReason(m_handle)
                              : u"Cannot read "_s + shownPath() + u" as an archive: "_s +
                                    ArchiveReason(m_handle));
        }
    }

    // The next member wanted, or false at the end.
    bool nextMember(QString& member, bool& encrypted, const std::function<bool()>& keepGoing) {
        if (m_broken) {
            // The damage left the decompressor unable to go on: the members after this one
            // cannot be reached. A compressed file, one stream, simply has nothing more.
            release();
            m_broken = false;
            if (m_form == InputForm::Compressed) {
                return false;
            }
            throw Failure(archiveDamage(m_member, m_brokenReason));
        }
        if (m_emptyStream) {
            return false;
        }
        for (;;) {
            if (m_handle == nullptr) {
                return false;
            }
            archive_entry* entry = nullptr;
            beginMember();
            const int status = archive_read_next_header(m_handle, &entry);
            if (status == ARCHIVE_EOF) {
                if (m_form == InputForm::Compressed && !m_sawHeader) {
                    m_sawHeader = true;
                    m_emptyStream = true;
                    member.clear();
                    encrypted = false;
                    return true;
                }
                return false;
            }
            if (status < ARCHIVE_WARN) {
                const QString reason = ArchiveReason(m_handle);
                release();
                throw Failure(m_form == InputForm::Compressed
                                  ? memberFailure(reason)
                                  : archiveDamage(m_lastMember, reason));
            }
            m_sawHeader = true;
            if (m_form == InputForm::Compressed) {
                member.clear();
                encrypted = false;
                m_member.clear();
                return true;
            }
            m_lastMember = MemberName(entry);
            if (archive_entry_filetype(entry) == AE_IFREG &&
                archive_entry_hardlink(entry) == nullptr &&
                (m_memberExtension.isEmpty() ||
                 MemberHasExtension(m_lastMember, m_memberExtension))) {
                member = m_lastMember;
                m_member = m_lastMember;
                encrypted = archive_entry_is_data_encrypted(entry) != 0;
                if (!encrypted && InputFormOfName(m_lastMember) == InputForm::Compressed) {
                    openCompressedMember();
                }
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
        if (m_emptyStream || m_innerEmpty) {
            return 0;
        }
        if (!m_innerFailure.isEmpty()) {
            m_memberDone = true;
            throw Failure(memberFailure(m_innerFailure));
        }
        while (m_pending.isEmpty()) {
            if (m_memberDone) {
                return 0;
            }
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
    // Takes libarchive's next block of the member; fails naming the member and why.
    void nextBlock() {
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        archive* from = m_inner != nullptr ? m_inner : m_handle;
        const int status = archive_read_data_block(from, &block, &size, &offset);
        if (status == ARCHIVE_EOF) {
            m_memberDone = true;
            return;
        }
        if (status < ARCHIVE_OK) {
            const QString reason = ArchiveReason(from);
            m_memberDone = true;
            if (from == m_handle && status <= ARCHIVE_FATAL) {
                m_broken = true;
                m_brokenReason = reason;
            }
            throw Failure(memberFailure(reason));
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

    QString memberFailure(const QString& reason) const {
        if (m_form == InputForm::Compressed) {
            return u"Cannot read "_s + shownPath() + u": damaged compressed data ("_s + reason +
                   u')';
        }
        return u"Cannot read member "_s + m_member + u" of "_s + shownPath() + u": damaged ("_s +
               reason + u')';
    }

    // A compressed member ("logs/a.csv.gz") is read as its content: a second reader
    // decompresses what the archive gives of it.
    void openCompressedMember() {
        m_inner = archive_read_new();
        if (m_inner == nullptr) {
            throw std::bad_alloc();
        }
        SupportCompressions(m_inner);
        archive_read_support_format_raw(m_inner);
        archive_read_support_format_empty(m_inner);
        archive_entry* entry = nullptr;
        int status = archive_read_open(m_inner, this, nullptr, &Archive::readMember, nullptr);
        if (status == ARCHIVE_OK) {
            status = archive_read_next_header(m_inner, &entry);
        }
        if (status == ARCHIVE_EOF) {
            m_innerEmpty = true;
        } else if (status < ARCHIVE_WARN) {
            m_innerFailure = ArchiveReason(m_inner);
        }
    }

    // The inner reader's source: the archive's blocks of the member. The archive's own
    // failure is passed on as the member's.
    static la_ssize_t readMember(archive* inner, void* self, const void** buffer) {
        auto* outer = static_cast<Archive*>(self);
        size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(outer->m_handle, buffer, &size, &offset);
        if (status == ARCHIVE_EOF) {
            return 0;
        }
        if (status < ARCHIVE_OK) {
            if (status <= ARCHIVE_FATAL) {
                outer->m_broken = true;
                outer->m_brokenReason = ArchiveReason(outer->m_handle);
            }
            archive_set_error(inner, EIO, "%s",
                              archive_error_string(outer->m_handle) != nullptr
                                  ? archive_error_string(outer->m_handle)
                                  : "unknown error");
            return -1;
        }
        return la_ssize_t(size);
    }

    void releaseInner() {
        if (m_inner != nullptr) {
            archive_read_free(m_inner);
            m_inner = nullptr;
        }
        m_innerEmpty = false;
        m_innerFailure.clear();
    }

    // A member begins: nothing of it is taken yet.
    void beginMember() {
        releaseInner();
        m_pending = {};
        m_block = nullptr;
        m_blockSize = 0;
        m_blockOffset = -1;
        m_offset = 0;
        m_memberDone = false;
    }

    void release() {
        releaseInner();
        if (m_handle != nullptr) {
            archive_read_free(m_handle);
            m_handle = nullptr;
        }
    }

    int m_fd;
    QString m_path;
    InputForm m_form;
    QString m_memberExtension;
    archive* m_handle = nullptr;
    bool m_sawHeader = false;  // of a compressed file: its one stream's
    // The member being read: libarchive's block at hand, what of it is still to give, and how
    // far into the member reading has come.
    const char* m_block = nullptr;
    qsizetype m_blockSize = 0;
    la_int64_t m_blockOffset = -1;
    QByteArrayView m_pending;
    la_int64_t m_offset = 0;
    bool m_memberDone = false;
    // A compressed member's own reader, and how its start went.
    archive* m_inner = nullptr;
    bool m_innerEmpty = false;
    QString m_innerFailure;
    bool m_broken = false;  // a read failed past repair
    QString m_brokenReason;
    bool m_emptyStream = false;  // a compressed file whose content is nothing
    QString m_member;            // the member being read
    QString m_lastMember;        // the last member met, read or not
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
    const int fd = OpenRegularFile(path);
    m_archive = std::make_unique<Archive>(fd, path, m_form, memberExtension);
    m_archive->start();
}

void InputReader::close() {
    m_reader.close();
    m_archive.reset();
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
    if (m_archive == nullptr) {
        return false;
    }
    bool encrypted = false;
    if (!m_archive->nextMember(member, encrypted, keepGoing)) {
        return false;
    }
    if (encrypted) {
        m_memberFailure = u"Cannot read member "_s + member + u" of "_s + m_archive->shownPath() +
                          u": it is encrypted"_s;
        return true;
    }
    try {
        m_reader.open(*m_archive, m_decodeBytes);
    } catch (const Failure& failure) {
        // The member's first bytes are already damaged: the member fails when read.
        m_memberFailure = failure.description();
    }
    return true;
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
