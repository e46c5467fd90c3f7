// Input: the bytes of a list file.
#include <QStringList>

#include "checksupport.h"
#include "core/failure.h"
#include "core/lines.h"
#include "core/rowlist.h"
#include "core/textdecoding.h"
#include "filelist/filelistloader.h"
#include "fuzzchecks.h"
#include "quietplatform.h"

namespace tallowin::fuzz {

namespace {

// The reference: the lines of the text, as every input file is split, without the empty ones.
QStringList PlainPaths(const QString& text) {
    QStringList paths;
    for (const LineSpan& span : SplitIntoLines(text)) {
        if (span.length > 0) {
            paths.append(text.mid(span.start, span.length));
        }
    }
    return paths;
}

// The text a row shows for `path`: the path itself, a leading U+FEFF included.
QString ShownAsRow(const QString& path) {
    return path;
}

}  // namespace

void CheckFileList(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The list's text as the loader reads it: each line's bytes are the name (kept exactly when
    // they are not UTF-8), unless a UTF-16 or UTF-32 mark says otherwise.
    const QString text = FileListText(bytes);
    const QStringList parsed = ParseFileListText(text);
    const QStringList expected = PlainPaths(text);
    if (parsed != expected) {
        Disagree("the list's paths differ from its non-empty lines", parsed.join(u'|'),
                 expected.join(u'|'));
    }

    WriteScratchFile(bytes);
    QuietPlatform quiet;
    RowList list;
    bool nulReported = false;
    try {
        LoadFileListFromTextFile(quiet.platform, list, ScratchFilePath());
    } catch (const Failure& failure) {
        // Lines holding a NUL name no file: said once, after the other lines were added.
        nulReported = true;
        if (!failure.description().contains(QStringLiteral("NUL"))) {
            Disagree("the list load failed", failure.description(), {});
        }
    }
    bool anyNul = false;
    for (const QString& path : parsed) {
        anyNul = anyNul || path.contains(QChar(u'\0'));
    }
    if (nulReported != anyNul) {
        Disagree("a NUL line reported, or not, against the list", parsed.join(u'|'), {});
    }
    if (!quiet.dialogs.messages.isEmpty()) {
        Disagree("a message about a list file that exists", quiet.dialogs.messages.join(u'|'), {});
    }
    // Every row is the next path of the list; a path holding a NUL names no file and may be
    // left out (and reported) instead.
    qsizetype next = 0;
    for (qsizetype row = 0; row < list.size(); ++row, ++next) {
        const QString text = list.row(row).text;
        while (next < parsed.size() && parsed[next].contains(QChar(u'\0')) &&
               text != ShownAsRow(parsed[next])) {
            ++next;
        }
        if (next == parsed.size() || text != ShownAsRow(parsed[next])) {
            Disagree("a loaded row is not the next path of the list", text,
                     next < parsed.size() ? parsed[next] : QString());
        }
    }
    for (; next < parsed.size(); ++next) {
        if (!parsed[next].contains(QChar(u'\0'))) {
            Disagree("a path of the list was not loaded", {}, parsed[next]);
        }
    }
}

}  // namespace tallowin::fuzz
