#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

namespace tallowin::testing {

// Compressed and archived fixtures, made in the test from their plain content.

// `content` compressed as one stream by libarchive's filter of that name: "gzip", "bzip2",
// "xz", "zstd" or "lz4".
QByteArray CompressedBytes(QByteArrayView content, const char* filter);

struct ArchiveMember {
    enum class Kind {
        File,
        Folder,
        Symlink,    // to `content`
        Encrypted,  // marked encrypted (zip only)
        Damaged,    // stored with a wrong checksum (zip only)
    };
    QByteArray path;  // as stored
    QByteArray content;
    Kind kind = Kind::File;
};

// A zip of stored (uncompressed) members written byte by byte, so that a member can be marked
// encrypted or carry a checksum its content does not have.
QByteArray ZipBytes(const std::vector<ArchiveMember>& members);

// An archive written by libarchive: `format` "tar" (pax), "7zip" or "zip", optionally
// compressed as a whole with `filter` (nullptr for none). Files, folders and links only.
QByteArray ArchiveBytes(const char* format, const char* filter,
                        const std::vector<ArchiveMember>& members);

// One entry of a tar written byte by byte: a ustar header of `type` ('0' a file, 'x' a pax
// extended header) naming `name`, then `content` padded to whole 512-byte blocks. A tar is
// such entries followed by TarEnd().
QByteArray TarEntryBytes(const QByteArray& name, char type, const QByteArray& content);
QByteArray TarEnd();

}  // namespace tallowin::testing
