#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tallowin::testing {

// A temporary folder that tests fill with files of exact bytes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    QString path() const { return m_dir.path(); }
    // Writes the bytes to a file below the folder (creating sub-folders) and gives its path.
    QString write(const QString& relativePath, const QByteArray& bytes) const;
    QString filePath(const QString& relativePath) const { return m_dir.filePath(relativePath); }
    // The same for a path given as the system's bytes, so any name can be made: bytes that
    // are not UTF-8, control characters, line ends, and paths longer than the system takes
    // whole (each folder is made from the one above it). Gives the path as the program holds
    // it (PathFromNativeBytes). Whatever is made so is removed by its bytes at the end.
    QString writeNamed(const QByteArray& relativeBytes, const QByteArray& bytes);

private:
    QTemporaryDir m_dir;
    bool m_madeNamed = false;
};

QByteArray ReadAll(const QString& path);

}  // namespace tallowin::testing
