#include "results/textexport.h"

#include <optional>
#include <vector>

#include "core/failure.h"
#include "core/paths.h"
#include "results/replacingfile.h"
#include "results/tablechangewatch.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

const QString kTableChanged = u"The results changed while they were being saved"_s;

// The width of each column: its caption or its longest cell, over every row whatever the
// check marks. Yields before each cell; rows removed meanwhile are simply not visited.
std::vector<qsizetype> CaptionAndCellColumnWidths(const RowList& list, qsizetype rowCount,
                                                  StoppableYield& yield) {
    std::vector<qsizetype> widths;
    for (int k = 0; k < list.columnTotal(); ++k) {
        qsizetype width = list.column(k).caption.size();
        for (qsizetype i = 0; i < rowCount && i < list.size(); ++i) {
            yield();
            width = qMax(width, list.cellLength(i, k));
        }
        widths.push_back(width);
    }
    return widths;
}

// Appends one cell as UTF-8, padded to `width` UTF-16 units (the cell has `length`), and
// its TAB.
void AppendCell(QByteArray& line, QByteArrayView utf8, qsizetype length, qsizetype width) {
    line += utf8;
    if (width > length) {
        line.append(width - length, ' ');
    }
    line += '\t';
}

QByteArray HeaderLine(const RowList& list, const std::vector<qsizetype>& widths,
                      StoppableYield& yield) {
    QByteArray line;
    for (int k = 0; k < int(widths.size()); ++k) {
        yield();
        const QString caption = k < list.columnTotal() ? list.column(k).caption : QString();
        AppendCell(line, caption.toUtf8(), caption.size(), widths[size_t(k)]);
    }
    line += "\r\n";
    return line;
}

// The line of row i, or nothing when its check mark is off. Fails when another command
// changed the table since the export began.
std::optional<QByteArray> RowLine(const RowList& list, qsizetype i,
                                  const std::vector<qsizetype>& widths,
                                  const TableChangeWatch& watch, StoppableYield& yield) {
    auto ensureUnchanged = [&] {
        if (watch.changed() || i >= list.size()) {
            throw Failure(kTableChanged);
        }
    };
    ensureUnchanged();
    if (!list.isChecked(i)) {
        return std::nullopt;
    }
    QByteArray line;
    for (int k = 0; k < int(widths.size()); ++k) {
        yield();
        ensureUnchanged();
        AppendCell(line, list.cellUtf8(i, k), list.cellLength(i, k), widths[size_t(k)]);
    }
    line += "\r\n";
    return line;
}

}  // namespace

bool SaveAlignedText(const RowList& list, const QString& path, ProgressDisplay* progress,
                     ErrorReporter& errors, EventYield& events, const LongOperation* operation) {
    ErrorTrap trap(errors, u"Main.SaveAlignedText"_s);
    const RowList::Hold hold(list, RowList::Use::Reading);
    StoppableYield yield(events, operation);
    const QString caption = kWritingFileCaption + GetFilenameFromPath(path);
    // Progress yields do not look for a stop: the rows' yields do, and "Done." comes after
    // the file is in place, where a stop is too late to keep the old one.
    auto show = [&](double value, const std::optional<QString>& text) {
        if (progress == nullptr) {
            return;
        }
        events.yield();
        progress->setProgressValue(value);
        if (text) {
            progress->setProgressText(*text);
        }
        events.yield();
    };
    const TableChangeWatch watch(list);
    const qsizetype n = list.size();
    ReplacingFile file(path);

    bool written = false;
    try {
        trap.step(100, [&] { show(1, caption); });
        std::vector<qsizetype> widths;
        trap.step(102, [&] { widths = CaptionAndCellColumnWidths(list, n, yield); });
        trap.step(104, [&] { show(10, caption); });
        // A file that cannot be created is reported once; nothing else is attempted on it.
        written = trap.step(106, [&] { file.open(); });
        if (written) {
            written = trap.step(108, [&] { file.write(HeaderLine(list, widths, yield)); });
            trap.step(110, [&] { show(20, caption); });
        }
        const qsizetype q = n / 2000;
        for (qsizetype i = 0; written && i < n; ++i) {
            yield();
            std::optional<QByteArray> line;
            if (!trap.step(112, [&] { line = RowLine(list, i, widths, watch, yield); })) {
                written = false;
                break;
            }
            if (!line) {
                continue;
            }
            const qsizetype position = i + 1;
            trap.step(114, [&] {
                const bool counted = position % 1000 == 0;
                show(double(q + position) / double(n) * 100.0,
                     counted ? std::optional(caption + u" ("_s + QString::number(position) + u')')
                             : std::nullopt);
            });
            written = trap.step(116, [&] { file.write(*line); });
        }
        // The file replaces the target before the bar says "Done.", so "Done." means it is
        // there. A stop after this point comes too late to keep the old file.
        if (written) {
            written = trap.step(118, [&] {
                if (watch.changed()) {
                    throw Failure(kTableChanged);
                }
                file.commit();
            });
        }
        if (written) {
            trap.step(120, [&] { show(100, kDoneCaption); });
        }
    } catch (const OperationStopped&) {
        written = false;
    }
    file.discard();
    trap.step(122, [&] {
        if (progress != nullptr) {
            progress->setProgressValue(0);
            progress->setProgressText(kProgressRestCaption);
        }
    });
    return written;
}

}  // namespace tallowin
