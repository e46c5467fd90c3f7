#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QFileDevice;

namespace tallowin {

// An output file that replaces its target only when complete. The bytes go to a temporary
// file beside the target, which is renamed over the target by commit(); a target that is a
// symbolic link keeps the link and has the file it points to replaced. A target that exists
// and is not a regular file (a device such as /dev/null, a FIFO) is written directly, since
// a device node must never be replaced. Writes are gathered in a buffer and reach the file
// in large pieces. Every failure throws a Failure naming the path and the reason.
class ReplacingFile final {
public:
    explicit ReplacingFile(QString path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    void open();
    void write(QByteArrayView bytes);
    // Writes what is buffered and puts the file in place of the target.
    void commit();
    // Drops everything written; the target stays as it was.
    void discard();

    bool writesDirectly() const { return m_direct; }

private:
    void flush();
    [[noreturn]] void fail(const QString& what) const;

    QString m_path;
    std::unique_ptr<QFileDevice> m_file;
    QByteArray m_buffer;
    bool m_direct = false;
};

}  // namespace tallowin
