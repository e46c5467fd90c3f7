// Input: a byte choosing the compression, a byte choosing the damage (a flipped bit, a cut, or
// both), two bytes for where it falls, a byte for the bit, a byte for the block size, then the
// plain content, which the check compresses itself.
#include <archive.h>
#include <archive_entry.h>

#include <QFile>
#include <QStringList>
#include <cstring>

#include "checksupport.h"
#include "core/failure.h"
#include "core/inputreader.h"
#include "core/lines.h"
#include "fuzzchecks.h"

namespace tallowin::fuzz {

namespace {

struct Format {
    const char* filter;  // libarchive's name of it
    const char* suffix;
};

const Format kFormats[] = {
    {"gzip", ".gz"}, {"bzip2", ".bz2"}, {"xz", ".xz"}, {"zstd", ".zst"}, {"lz4", ".lz4"}};

la_ssize_t AppendTo(archive* /*handle*/, void* bytes, const void* data, size_t size) {
    static_cast<QByteArray*>(bytes)->append(static_cast<const char*>(data), qsizetype(size));
    return la_ssize_t(size);
}

QByteArray Compressed(QByteArrayView content, const char* filter) {
    // libarchive's lz4 writer fails on no data at all; this is the frame the lz4 program
    // writes for an empty input (with the checksum of the content).
    if (content.isEmpty() && std::strcmp(filter, "lz4") == 0) {
        return QByteArray::fromHex("04224d186440a700000000055dcc02");
    }
    QByteArray out;
    archive* handle = archive_write_new();
    archive_write_add_filter_by_name(handle, filter);
    archive_write_set_format_raw(handle);
    archive_write_set_bytes_in_last_block(handle, 1);
    archive_write_open(handle, &out, nullptr, &AppendTo, nullptr);
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, "data");
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_size(entry, content.size());
    archive_write_header(handle, entry);
    if (!content.isEmpty()) {
        archive_write_data(handle, content.data(), size_t(content.size()));
    }
    archive_entry_free(entry);
    archive_write_close(handle);
    archive_write_free(handle);
    return out;
}

std::uint64_t RotateLeft(std::uint64_t value, int bits) {
    return (value << bits) | (value >> (64 - bits));
}

std::uint64_t Read64(const char* at) {
    std::uint64_t value;
    std::memcpy(&value, at, 8);
    return value;
}

// XXH64 with seed 0, the checksum of a zstd frame's content.
std::uint64_t Xxh64(QByteArrayView bytes) {
    constexpr std::uint64_t p1 = 0x9E3779B185EBCA87ull;
    constexpr std::uint64_t p2 = 0xC2B2AE3D27D4EB4Full;
    constexpr std::uint64_t p3 = 0x165667B19E3779F9ull;
    constexpr std::uint64_t p4 = 0x85EBCA77C2B2AE63ull;
    constexpr std::uint64_t p5 = 0x27D4EB2F165667C5ull;
    auto round = [&](std::uint64_t acc, std::uint64_t input) {
        return RotateLeft(acc + input * p2, 31) * p1;
    };
    const char* at = bytes.data();
    const char* end = at + bytes.size();
    std::uint64_t hash = 0;
    if (bytes.size() >= 32) {
        std::uint64_t v[4] = {p1 + p2, p2, 0, 0 - p1};
        for (; at + 32 <= end; at += 32) {
            for (int k = 0; k < 4; ++k) {
                v[k] = round(v[k], Read64(at + 8 * k));
            }
        }
        hash =
            RotateLeft(v[0], 1) + RotateLeft(v[1], 7) + RotateLeft(v[2], 12) + RotateLeft(v[3], 18);
        for (const std::uint64_t lane : v) {
            hash = (hash ^ round(0, lane)) * p1 + p4;
        }
    } else {
        hash = p5;
    }
    hash += std::uint64_t(bytes.size());
    for (; at + 8 <= end; at += 8) {
        hash = RotateLeft(hash ^ round(0, Read64(at)), 27) * p1 + p4;
    }
    if (at + 4 <= end) {
        std::uint32_t word;
        std::memcpy(&word, at, 4);
        hash = RotateLeft(hash ^ (std::uint64_t(word) * p1), 23) * p2 + p3;
        at += 4;
    }
    for (; at < end; ++at) {
        hash = RotateLeft(hash ^ (std::uint64_t(std::uint8_t(*at)) * p5), 11) * p1;
    }
    hash ^= hash >> 33;
    hash *= p2;
    hash ^= hash >> 29;
    hash *= p3;
    hash ^= hash >> 32;
    return hash;
}

// libarchive writes one zstd frame without the checksum of its content: the flag and the
// checksum are added, as the zstd program writes them.
QByteArray WithContentChecksum(QByteArray frame, QByteArrayView content) {
    if (frame.size() < 5) {
        return frame;
    }
    frame[4] = char(frame[4] | 0x04);
    const auto checksum = std::uint32_t(Xxh64(content));
    for (int k = 0; k < 4; ++k) {
        frame.append(char((checksum >> (8 * k)) & 0xFF));
    }
    return frame;
}

struct ReadOutcome {
    QStringList lines;
    QString failure;
};

ReadOutcome ReadWhole(const QString& path, qsizetype blockBytes) {
    tallowin::InputReader reader(blockBytes);
    ReadOutcome outcome;
    try {
        reader.open(path, true);
        QString member;
        while (reader.nextInput(member)) {
            TextBlock block;
            while (reader.next(block)) {
                ForEachTextLine(block.text, block.fileIsEmpty,
                                [&](QStringView line) { outcome.lines.append(line.toString()); });
            }
        }
    } catch (const Failure& failure) {
        outcome.failure = failure.description();
    }
    return outcome;
}

void WriteFile(const QString& path, QByteArrayView bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), bytes.size()) != bytes.size()) {
        std::perror("tallowin fuzz: the scratch file could not be written");
        std::abort();
    }
}

}  // namespace

void CheckCompressedStream(const std::uint8_t* data, std::size_t size) {
    InputReader input(data, size);
    const Format& format = kFormats[input.byte() % 5];
    const int damage = input.byte() % 3;  // 0: a flipped bit, 1: a cut, 2: both
    const int place = input.byte() << 8 | input.byte();
    const int bit = input.byte() % 8;
    const qsizetype blockBytes = 1 + input.byte();
    const QByteArrayView content = input.rest();

    QByteArray stream = Compressed(content, format.filter);
    if (std::strcmp(format.filter, "zstd") == 0) {
        stream = WithContentChecksum(stream, content);
    }
    QByteArray damaged = stream;
    const qsizetype at = damaged.isEmpty() ? 0 : qsizetype(place) * damaged.size() / 65536;
    if (damage != 1 && !damaged.isEmpty()) {
        damaged[at] = char(damaged[at] ^ (1 << bit));
    }
    if (damage != 0) {
        damaged.truncate(at);
    }
    const QString path = ScratchFilePath() + QLatin1StringView(format.suffix);
    WriteFile(path, stream);
    const ReadOutcome whole = ReadWhole(path, blockBytes);
    WriteFile(path, damaged);
    const ReadOutcome read = ReadWhole(path, blockBytes);
    QFile::remove(path);

    if (!whole.failure.isEmpty()) {
        Disagree("a stream as written fails", whole.failure);
    }
    // Nothing at all is an empty file, which holds one empty line.
    if (damaged.isEmpty() || !read.failure.isEmpty()) {
        return;
    }
    if (read.lines != whole.lines) {
        Disagree("a damaged stream was read as whole without a problem", read.lines.join(u'|'),
                 whole.lines.join(u'|'));
    }
}

}  // namespace tallowin::fuzz
