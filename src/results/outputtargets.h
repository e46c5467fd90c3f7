#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace tallowin {

// The file a path leads to: an existing one by its device and inode (whatever links or "."
// and ".." parts lead there), one that does not exist yet by its absolute path with its folders
// resolved by the system. Two paths with equal identities name one file.
class FileIdentity final {
public:
    static FileIdentity of(const QString& path);

    bool exists() const { return m_exists; }
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;

private:
    bool m_exists = false;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    QByteArray m_resolved;  // for a file that does not exist
};

// The first of `inputs` that is the file `output` names, if any; inputs that do not exist are
// passed over, and so is standard input.
std::optional<QString> InputWrittenBy(const QString& output, const QStringList& inputs);

// "F is one of the input files; choose another name", with F shown as paths are.
QString OutputIsAnInputMessage(const QString& output);

}  // namespace tallowin
