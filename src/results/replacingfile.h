#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QFileDevice;

namespace tallowin {

// An output file that replaces its target only when complete. The bytes go to a temporary
// file in the target's folder, without a name where the system allows (so that nothing of it
// is left however the program ends) and otherwise under a hidden name that fits however long
// the target's name is; commit() renames it over the target. A target that is a symbolic link keeps
// the link and has the file it points to replaced (or created, when the link points to nothing
// yet). A link that leads round in a loop is refused with the system's reason. A target that exists
// and is not a regular file (a device such as /dev/null, a FIFO) is written directly, since a
// device node must never be replaced. The replacement keeps the owner, the group and the mode of
// the file it replaces, set-id bits included, as far as the system lets this process set them. A
// target this process could not write to directly, or one that no one may write to (the read-only
// attribute), is refused with the system's reason, and nothing changes. Writes are gathered in a
// buffer and reach the file in large pieces. Every failure throws a Failure naming the path and the
// reason.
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

    // The temporary file, for a writer that can only fill a file by its name instead of
    // write(); commit() then puts what that writer left in it in place. Empty when the
    // target is written directly, or where no such file can be named.
    QString temporaryPath() const;

private:
    void flush();
    void writeAll(QByteArrayView bytes);
    bool isOpen() const;
    [[noreturn]] void fail(const QString& what, int error) const;

    QString m_path;
    QByteArray m_buffer;
    bool m_direct = false;
#ifdef _WIN32
    [[noreturn]] void fail(const QString& what) const;
    std::unique_ptr<QFileDevice> m_file;
#else
    void keepOwnerAndMode();
    int openTemporary(unsigned mode);
    int nameTemporary();

    int m_fd = -1;
    bool m_unnamed = false;   // the replacement has no name yet
    QByteArray m_target;      // the file replaced or created, links followed
    QByteArray m_temporary;   // the file written, beside the target; empty when writing directly
    bool m_replaces = false;  // the target exists, and its owner, group and mode are kept
    unsigned m_owner = 0;
    unsigned m_group = 0;
    unsigned m_mode = 0;
#endif
};

}  // namespace tallowin
