#include "results/replacingfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "core/failure.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

constexpr qsizetype kBufferBytes = 256 * 1024;

// True for an existing target (after following links) that is neither a regular file nor
// a folder: such a target cannot be replaced by renaming a file over it.
bool IsSpecialFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

}  // namespace

ReplacingFile::ReplacingFile(QString path) : m_path(std::move(path)) {}

ReplacingFile::~ReplacingFile() {
    discard();
}

void ReplacingFile::open() {
    m_direct = IsSpecialFile(m_path);
    if (m_direct) {
        m_file = std::make_unique<QFile>(m_path);
    } else {
        m_file = std::make_unique<QSaveFile>(m_path);
    }
    if (!m_file->open(QIODevice::WriteOnly)) {
        const QString reason = m_file->errorString();
        m_file.reset();
        throw Failure(u"Cannot create the file "_s + m_path + u": "_s + reason);
    }
    m_buffer.reserve(kBufferBytes);
}

void ReplacingFile::write(QByteArrayView bytes) {
    if (!m_file) {
        throw Failure(u"The file "_s + m_path + u" is not open"_s);
    }
    m_buffer.append(bytes);
    if (m_buffer.size() >= kBufferBytes) {
        flush();
    }
}

void ReplacingFile::flush() {
    if (m_buffer.isEmpty()) {
        return;
    }
    if (m_file->write(m_buffer) != m_buffer.size()) {
        fail(u"Cannot write to the file "_s);
    }
    m_buffer.clear();
}

void ReplacingFile::commit() {
    if (!m_file) {
        throw Failure(u"The file "_s + m_path + u" is not open"_s);
    }
    flush();
    if (m_direct) {
        if (!m_file->flush()) {
            fail(u"Cannot write to the file "_s);
        }
        m_file->close();
    } else if (!static_cast<QSaveFile&>(*m_file).commit()) {
        fail(u"Cannot replace the file "_s);
    }
    m_file.reset();
}

void ReplacingFile::discard() {
    if (!m_file) {
        return;
    }
    if (!m_direct) {
        static_cast<QSaveFile&>(*m_file).cancelWriting();
    }
    m_file.reset();  // a QSaveFile removes its temporary file when it is not committed
    m_buffer.clear();
}

void ReplacingFile::fail(const QString& what) const {
    const QString reason = m_file->errorString();
    throw Failure(what + m_path + u": "_s + reason);
}

}  // namespace tallowin
