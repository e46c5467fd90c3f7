/*
 * Builds archive and compressed-file fixtures in memory for tests. CompressedBytes and
 * ArchiveBytes drive libarchive through MemoryWriter, whose write callback appends every output
 * chunk to one QByteArray. ZipBytes and TarEntryBytes assemble their formats field by field, with
 * little-endian Put16 and Put32 and a table-driven CRC-32, so they can hold states libarchive
 * would not write. Failing libarchive statuses become std::runtime_error through Check. A
 * MemoryWriter is given its filter and format first, then opened, given members and finished, in
 * that order.
 */
#include "archivefixtures.h"

#include <archive.h>
#include <archive_entry.h>

#include <array>
#include <stdexcept>
#include <string>

namespace tallowin::testing {

namespace {

// Reflected table-driven CRC-32 as zip uses it: the table is built once on first call, and the
// register starts and ends XORed with all ones.
quint32 Crc32(QByteArrayView bytes) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> made{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            made[n] = c;
        }
        return made;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

// Writes the low byte first; bits above the low 16 are dropped.
void Put16(QByteArray& out, quint32 value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// Writes the low half then the high half, giving four bytes little-endian.
void Put32(QByteArray& out, quint32 value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void Check(archive* handle, int status, const char* what) {
    // ARCHIVE_OK and ARCHIVE_WARN pass; only lower, failing statuses throw, carrying the handle's
    // own error text.
    if (status < ARCHIVE_WARN) {
        throw std::runtime_error(std::string(what) + ": " + archive_error_string(handle));
    }
}

// Writes through libarchive into memory.
class MemoryWriter {
public:
    MemoryWriter() : m_handle(archive_write_new()) {}
    ~MemoryWriter() { archive_write_free(m_handle); }
    MemoryWriter(const MemoryWriter&) = delete;
    MemoryWriter& operator=(const MemoryWriter&) = delete;

    archive* handle() { return m_handle; }
    void open() {
        // One byte per last block leaves the output unpadded, so it ends where the format's data
        // ends.
        archive_write_set_bytes_in_last_block(m_handle, 1);
        Check(m_handle,
              archive_write_open(m_handle, &m_bytes, nullptr, &MemoryWriter::write, nullptr),
              "open");
    }
    void add(const ArchiveMember& member) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, member.path.constData());
        // Permissions and time are fixed values rather than taken from any real file.
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_mtime(entry, 1'700'000'000, 0);
        switch (member.kind) {
            case ArchiveMember::Kind::Folder:
                archive_entry_set_filetype(entry, AE_IFDIR);
                archive_entry_set_perm(entry, 0755);
                break;
            case ArchiveMember::Kind::Symlink:
                archive_entry_set_filetype(entry, AE_IFLNK);
                // The link's target is taken from content.
                archive_entry_set_symlink(entry, member.content.constData());
                break;
            default:
                archive_entry_set_filetype(entry, AE_IFREG);
                // The size goes into the header and announces how many data bytes follow.
                archive_entry_set_size(entry, member.content.size());
                break;
        }
        Check(m_handle, archive_write_header(m_handle, entry), "header");
        // Folders and links carry no data, and an empty file needs no write call.
        if (member.kind == ArchiveMember::Kind::File && !member.content.isEmpty()) {
            if (archive_write_data(m_handle, member.content.constData(),
                                   size_t(member.content.size())) < 0) {
                // A negative byte count is sent through the same exception path, with libarchive's
                // error text.
                Check(m_handle, ARCHIVE_FATAL, "data");
            }
        }
        archive_entry_free(entry);
    }
    QByteArray finish() {
        // Closing flushes the format's trailer and any filter, so m_bytes is complete only after
        // this.
        Check(m_handle, archive_write_close(m_handle), "close");
        return m_bytes;
    }

private:
    static la_ssize_t write(archive*, void* bytes, const void* data, size_t size) {
        // Appends every chunk and reports it all written, so libarchive never sees a short write.
        static_cast<QByteArray*>(bytes)->append(static_cast<const char*>(data), qsizetype(size));
        return la_ssize_t(size);
    }

    archive* m_handle;
    QByteArray m_bytes;
};

}  // namespace

QByteArray CompressedBytes(QByteArrayView content, const char* filter) {
    MemoryWriter writer;
    // The filter's name also serves as the label in any exception message.
    Check(writer.handle(), archive_write_add_filter_by_name(writer.handle(), filter), filter);
    // The raw format writes one entry's data with no header, so the result is the compressed
    // stream alone and the name "data" is not stored.
    Check(writer.handle(), archive_write_set_format_raw(writer.handle()), "raw");
    writer.open();
    writer.add({"data", content.toByteArray(), ArchiveMember::Kind::File});
    return writer.finish();
}

QByteArray ArchiveBytes(const char* format, const char* filter,
                        const std::vector<ArchiveMember>& members) {
    MemoryWriter writer;
    if (filter != nullptr) {
        Check(writer.handle(), archive_write_add_filter_by_name(writer.handle(), filter), filter);
    }
    Check(writer.handle(),
          archive_write_set_format_by_name(writer.handle(),
                                           std::string(format) == "tar" ? "pax" : format),
          format);
    writer.open();
    for (const ArchiveMember& member : members) {
        writer.add(member);
    }
    return writer.finish();
}

QByteArray ZipBytes(const std::vector<ArchiveMember>& members) {
    constexpr quint32 kDosTime = 0x6000;  // 12:00:00
    constexpr quint32 kDosDate = 0x5B21;  // 2025-09-01
    QByteArray out;
    QByteArray directory;
    for (const ArchiveMember& member : members) {
        const bool folder = member.kind == ArchiveMember::Kind::Folder;
        const bool encrypted = member.kind == ArchiveMember::Kind::Encrypted;
        // An encrypted member's data starts with a 12-byte header; nothing here decrypts it.
        const QByteArray data =
            encrypted ? QByteArray(12, '\x5A') + member.content : member.content;
        // The CRC covers the plain content, not the 12-byte prefix of an encrypted member.
        quint32 crc = Crc32(member.content);
        if (member.kind == ArchiveMember::Kind::Damaged) {
            // Flips bits so the stored checksum, in both the local and the central headers, no
            // longer matches the content.
            crc ^= 0x00FF00FFu;
        }
        const quint32 flags = (encrypted ? 1u : 0u) | 0x0800u;  // UTF-8 names
        // The offset of this local header, recorded later in its central directory entry.
        const auto offset = quint32(out.size());
        Put32(out, 0x04034B50);
        Put16(out, 20);
        Put16(out, flags);
        Put16(out, 0);  // stored
        Put16(out, kDosTime);
        Put16(out, kDosDate);
        Put32(out, crc);
        // The stored size includes the encryption prefix and the uncompressed size does not; for
        // other members the two are equal.
        Put32(out, quint32(data.size()));
        Put32(out, quint32(member.content.size()));
        // The name length and then a zero extra-field length, so the name follows directly.
        Put16(out, quint32(member.path.size()));
        Put16(out, 0);
        out.append(member.path);
        out.append(data);

        // The central directory entry repeats the local fields and is appended after all the
        // members.
        Put32(directory, 0x02014B50);
        Put16(directory, 0x0314);  // made on a Unix system
        Put16(directory, 20);
        Put16(directory, flags);
        Put16(directory, 0);
        Put16(directory, kDosTime);
        Put16(directory, kDosDate);
        Put32(directory, crc);
        Put32(directory, quint32(data.size()));
        Put32(directory, quint32(member.content.size()));
        Put16(directory, quint32(member.path.size()));
        // The extra-field length, comment length, disk number and internal attributes are all
        // zero.
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        // The external attributes hold the Unix mode in the top 16 bits; folders also set the DOS
        // directory bit 0x10.
        Put32(directory, folder ? (0040755u << 16) | 0x10u : 0100644u << 16);
        Put32(directory, offset);
        directory.append(member.path);
    }
    // The end record follows the directory: disk numbers 0, the member count twice, the
    // directory's size and start, and no comment.
    const auto directoryOffset = quint32(out.size());
    out.append(directory);
    Put32(out, 0x06054B50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, quint32(members.size()));
    Put16(out, quint32(members.size()));
    Put32(out, quint32(directory.size()));
    Put32(out, directoryOffset);
    Put16(out, 0);
    return out;
}

QByteArray TarEntryBytes(const QByteArray& name, char type, const QByteArray& content) {
    QByteArray header(512, '\0');
    // Writes at most width bytes at offset at; bytes past the field's length keep the header's NUL
    // fill.
    auto put = [&](int at, int width, const QByteArray& field) {
        header.replace(at, qMin<qsizetype>(width, field.size()), field.left(width));
    };
    auto octal = [](qint64 value, int digits) {
        // Octal digits zero-padded on the left; with 7 digits in an 8-byte field the last byte
        // stays NUL.
        return QByteArray::number(value, 8).rightJustified(digits, '0');
    };
    put(0, 100, name);
    put(100, 8, octal(0644, 7));
    put(108, 8, octal(0, 7));
    put(116, 8, octal(0, 7));
    put(124, 12, octal(content.size(), 11));
    put(136, 12, octal(1'700'000'000, 11));
    // The checksum is summed with its own field set to eight spaces.
    put(148, 8, QByteArray(8, ' '));
    header[156] = type;
    put(257, 6, QByteArray("ustar\0", 6));
    put(263, 2, "00");
    // The unsigned byte sum is at most 512 x 255 = 130560, which is octal 377000, so six digits
    // always fit.
    int sum = 0;
    for (const char byte : std::as_const(header)) {
        sum += quint8(byte);
    }
    // Six digits, a NUL and a space fill the 8-byte field.
    put(148, 8, octal(sum, 6) + QByteArray("\0 ", 2));
    QByteArray padded = content;
    // Pads to the next multiple of 512: 700 bytes get 324 zeros, while 512 bytes or none get no
    // padding.
    padded.append(QByteArray((512 - content.size() % 512) % 512, '\0'));
    return header + padded;
}

QByteArray TarEnd() {
    // Two zero blocks end a tar.
    return QByteArray(1024, '\0');
}

}  // namespace tallowin::testing
