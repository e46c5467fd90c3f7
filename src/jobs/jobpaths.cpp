#include "jobs/jobpaths.h"

#include <QDir>

#include "core/paths.h"
#include "os/filesystem.h"

using namespace Qt::StringLiterals;

namespace tallowin {

QString AbsolutePath(const QString& path, const QString& baseFolder) {
    const QString joined = path.startsWith(u'/') ? path : baseFolder + u'/' + path;
    QStringList parts;
    for (const QStringView part : QStringView(joined).split(u'/', Qt::SkipEmptyParts)) {
        if (part != u".") {
            parts.append(part.toString());
        }
    }
    QString absolute = u'/' + parts.join(u'/');
    // "a.csv/" and "a.csv/." name no file where "a.csv" names one: the final separator stays.
    // A path of "." alone is the base folder as it is named.
    if (!parts.isEmpty() && (path.endsWith(u'/') || path.endsWith(u"/."))) {
        absolute += u'/';
    }
    return absolute;
}

QString JobFolder(const QString& jobPath) {
    const QString absolute = AbsolutePath(jobPath, WorkingFolder());
    const qsizetype slash = absolute.lastIndexOf(u'/');
    return slash <= 0 ? u"/"_s : absolute.first(slash);
}

QString WorkingFolder() {
    QByteArray folder;
    // A working folder that cannot be named (removed, or below one that cannot be read) leaves
    // relative paths as Qt resolves them.
    return TheFileSystem().workingFolder(folder) == 0 ? PathFromNativeBytes(folder)
                                                      : QDir::currentPath();
}

}  // namespace tallowin
