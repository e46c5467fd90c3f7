/*
 * Holds the shared helpers of the fuzz checks: failure reports that abort, a reader that hands out
 * an input's bytes front to back, one temporary file reused across inputs, and a reference
 * case-folded search. The scratch file is made once, on first use of its path or a write.
 */
#include "checksupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/casefold.h"

namespace tallowin::fuzz {

namespace {

void PrintSide(const char* label, QStringView text) {
    // At most a screenful, with every unit outside printable ASCII escaped.
    QByteArray shown;
    for (qsizetype i = 0; i < text.size() && i < 400; ++i) {
        const char16_t unit = text[i].unicode();
        if (unit >= 0x20 && unit < 0x7f && unit != u'\\') {
            shown.append(char(unit));
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(unit));
            shown.append(escaped);
        }
    }
    std::fprintf(stderr, "  %s (%lld units): \"%s\"%s\n", label,
                 static_cast<long long>(text.size()), shown.constData(),
                 text.size() > 400 ? "..." : "");
}

struct ScratchFile {
    QString path;
    QByteArray nativePath;

    ScratchFile() {
        QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/tallowin-fuzz-XXXXXX";
        // mkstemp fills in the XXXXXX of pattern in place and creates the file; only the name is
        // needed, so the descriptor is closed at once.
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            std::perror("tallowin fuzz: no scratch file");
            std::abort();
        }
        ::close(fd);
        nativePath = pattern;
        path = QFile::decodeName(pattern);
    }
    ~ScratchFile() { ::unlink(nativePath.constData()); }
};

ScratchFile& Scratch() {
    static ScratchFile file;
    return file;
}

}  // namespace

void Disagree(const char* what, QStringView got, QStringView expected) {
    std::fprintf(stderr, "tallowin fuzz check failed: %s\n", what);
    // Both defaults are null views, so a call giving only `what` prints no sides, while an empty
    // but non-null side still prints.
    if (!got.isNull() || !expected.isNull()) {
        PrintSide("got", got);
        PrintSide("expected", expected);
    }
    std::abort();
}

std::uint8_t InputReader::byte() {
    // Never advances past the end, so every read after the input is used up returns 0.
    return m_next < m_size ? std::uint8_t(m_data[m_next++]) : 0;
}

QByteArrayView InputReader::take(qsizetype count) {
    // Clamps to what is left: with 5 bytes and 3 read, take(8) returns 2 bytes.
    const qsizetype taken = qMin(count, m_size - qMin(m_next, m_size));
    const QByteArrayView piece(m_data + qMin(m_next, m_size), taken);
    m_next += taken;
    return piece;
}

QByteArrayView InputReader::rest() {
    return take(m_size);
}

const QString& ScratchFilePath() {
    return Scratch().path;
}

void WriteScratchFile(QByteArrayView bytes) {
    // O_TRUNC drops the tail of a longer earlier input.
    const int fd = ::open(Scratch().nativePath.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    qsizetype written = 0;
    // Loops because write may store fewer bytes than asked; a zero or failed write ends the loop
    // and aborts below.
    while (fd >= 0 && written < bytes.size()) {
        const ssize_t now = ::write(fd, bytes.data() + written, size_t(bytes.size() - written));
        if (now <= 0) {
            break;
        }
        written += now;
    }
    if (fd < 0 || written != bytes.size() || ::close(fd) != 0) {
        std::perror("tallowin fuzz: the scratch file could not be written");
        std::abort();
    }
}

qsizetype PlainFoldedIndex(QStringView haystack, QStringView needle) {
    // An empty haystack matches nothing, even the empty needle, which indexOf would place at 0.
    if (haystack.isEmpty()) {
        return -1;
    }
    return QString(FoldCase(haystack)).indexOf(FoldCase(needle), 0, Qt::CaseSensitive);
}

}  // namespace tallowin::fuzz
