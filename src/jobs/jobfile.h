#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/failure.h"
#include "extract/rundescription.h"
#include "jobs/jobpaths.h"

namespace tallowin {

enum class JobOutputFormat { None, Text, Xlsx, Csv };

// A run kept in a job file: everything it is to do, and, if wanted, where its results are
// saved. Input paths are absolute while held; a job file keeps those inside its folder
// relative to it.
struct Job : RunDescription {
    JobOutputFormat output = JobOutputFormat::None;
    QString outputPath;  // absolute while held, as the input paths

    bool operator==(const Job&) const = default;
};

inline const QString kJobFileSuffix = QStringLiteral("tallowin");
inline const QString kJobFilesFilter = QStringLiteral("Tallowin Jobs (*.tallowin)");
inline constexpr int kJobFileVersion = 1;

// A job file that cannot be taken: what is wrong, naming the file and, where one is at fault,
// the field ("jobs/weekly.tallowin: field 'command': unknown command 'grep' ...").
class JobFileError final : public Failure {
public:
    using Failure::Failure;
};

// The job a job file's bytes describe; relative paths are taken from `jobFolder`. Fails with
// a JobFileError naming `shownName` for anything but a version 1 job: text that is not JSON,
// a field of the wrong type, an unknown field, command or version, a text the command needs
// missing or one it does not use present.
Job ParseJob(const QByteArray& bytes, const QString& jobFolder, const QString& shownName);

// The job file's text (UTF-8 JSON, fields in a fixed order, one per line). A path inside the
// job's folder tree is kept relative to `jobFolder`, so the folder can be moved or shared as a
// whole; any other (also one that climbs out of it through "..") is kept absolute.
QByteArray JobFileText(const Job& job, const QString& jobFolder);

// Reads and parses the job file at `path`. Fails with a JobFileError, also when the file
// cannot be read.
Job ReadJobFile(const QString& path);

// Writes the job file at `path` through a safe replace: the old file stays whole until the new
// one is complete. Fails with a Failure naming the path.
void WriteJobFile(const Job& job, const QString& path);

}  // namespace tallowin
