#include "filelist/filelistloader.h"

#include "core/paths.h"
#include "core/textdecoding.h"
#include "core/textfilereader.h"

namespace tallowin {

namespace {

// An empty line names no file: editors end a file with a line end, and nothing follows it.
void AppendPath(QStringList& paths, QStringView line) {
    if (!line.isEmpty()) {
        paths.append(line.toString());
    }
}

void AppendPiecesOfLine(QStringList& paths, QStringView line) {
    qsizetype start = 0;
    for (;;) {
        const qsizetype feed = line.indexOf(u'\n', start);
        if (feed < 0) {
            AppendPath(paths, line.sliced(start));
            return;
        }
        AppendPath(paths, line.sliced(start, feed - start));
        start = feed + 1;
    }
}

}  // namespace

QStringList ParseFileListText(QStringView text) {
    QStringList paths;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\r', start);
        if (end < 0) {
            end = text.size();
        }
        AppendPiecesOfLine(paths, text.sliced(start, end - start));
        start = end + 1;
        if (start < text.size() && text[start] == u'\n') {
            ++start;
        }
    }
    return paths;
}

void LoadFileListFromTextFile(Platform& platform, ListViewModel& list, const QString& fileName,
                              const LongOperation* operation) {
    if (!FileExists(fileName)) {
        ShowMessage(platform, kFileNotFoundMessage);
        return;
    }
    const QStringList paths = ParseFileListText(DecodeText(ReadFileBytes(fileName)));
    StoppableYield yield(platform.events, operation);
    for (const QString& path : paths) {
        yield();
        list.appendRow(path);
    }
}

}  // namespace tallowin
