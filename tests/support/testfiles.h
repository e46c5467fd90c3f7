#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tallowin::testing {

// A temporary folder that tests fill with files of exact bytes.
class TempFolder {
public:
    TempFolder();
    QString path() const { return m_dir.path(); }
    // Writes the bytes to a file below the folder (creating sub-folders) and gives its path.
    QString write(const QString& relativePath, const QByteArray& bytes) const;
    QString filePath(const QString& relativePath) const { return m_dir.filePath(relativePath); }

private:
    QTemporaryDir m_dir;
};

QByteArray ReadAll(const QString& path);

}  // namespace tallowin::testing
