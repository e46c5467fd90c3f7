#include "results/tablelines.h"

#include <optional>

#include "core/failure.h"
#include "core/paths.h"
#include "results/replacingfile.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

const QString kTableChanged = u"The results changed while they were being saved"_s;

// The line of row i, or nothing when its check mark is off. Fails when another command
// changed the table since the export began.
std::optional<QByteArray> RowLine(const RowList& list, qsizetype i, TableLineFormat& format,
                                  const TableChangeWatch& watch, StoppableYield& yield) {
    RowLineYield rowYield(yield, list, watch, i);
    rowYield.ensureUnchanged();
    if (!list.isChecked(i)) {
        return std::nullopt;
    }
    return format.rowLine(list, i, rowYield);
}

}  // namespace

void RowLineYield::ensureUnchanged() const {
    if (m_watch.changed() || m_row >= m_list.size()) {
        throw Failure(kTableChanged);
    }
}

bool WriteTableLines(const RowList& list, const QString& path, TableLineFormat& format,
                     ErrorTrap& trap, ProgressDisplay* progress, EventYield& events,
                     const LongOperation* operation) {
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
        trap.step(102, [&] { format.measure(list, n, yield); });
        trap.step(104, [&] { show(10, caption); });
        // A file that cannot be created is reported once; nothing else is attempted on it.
        written = trap.step(106, [&] { file.open(); });
        if (written) {
            written = trap.step(108, [&] { file.write(format.header(list, yield)); });
            trap.step(110, [&] { show(20, caption); });
        }
        const qsizetype q = n / 2000;
        for (qsizetype i = 0; written && i < n; ++i) {
            yield();
            std::optional<QByteArray> line;
            if (!trap.step(112, [&] { line = RowLine(list, i, format, watch, yield); })) {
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
