#pragma once

#include <QByteArray>
#include <QString>

#include "core/errortrap.h"
#include "core/rowlist.h"
#include "platform/longoperation.h"
#include "platform/roles.h"
#include "platform/services.h"
#include "results/tablechangewatch.h"

namespace tallowin {

inline const QString kWritingFileCaption = QStringLiteral("Writing file: ");
inline const QString kDoneCaption = QStringLiteral("Done.");

// Yields to the window system inside a row's line; fails when another command changed the
// table since the export began, or removed the row.
class RowLineYield final {
public:
    RowLineYield(StoppableYield& yield, const RowList& list, const TableChangeWatch& watch,
                 qsizetype row)
        : m_yield(yield), m_list(list), m_watch(watch), m_row(row) {}
    void operator()() {
        m_yield();
        ensureUnchanged();
    }
    // Fails when the table changed or the row is gone, without yielding.
    void ensureUnchanged() const;

private:
    StoppableYield& m_yield;
    const RowList& m_list;
    const TableChangeWatch& m_watch;
    qsizetype m_row;
};

// The lines of a file that holds a table one row a line: what comes before the rows, and
// each row's line.
class TableLineFormat {
public:
    virtual ~TableLineFormat() = default;
    // Looks over the first `rowCount` rows before the file is opened (whatever their check
    // marks), yielding as it goes; rows removed meanwhile are simply not visited.
    virtual void measure(const RowList& list, qsizetype rowCount, StoppableYield& yield) = 0;
    // The bytes the file begins with.
    virtual QByteArray header(const RowList& list, StoppableYield& yield) = 0;
    // The bytes of checked row `row`; `yield` is called wherever the line may take long.
    virtual QByteArray rowLine(const RowList& list, qsizetype row, RowLineYield& yield) = 0;

protected:
    TableLineFormat() = default;
    TableLineFormat(const TableLineFormat&) = default;
    TableLineFormat& operator=(const TableLineFormat&) = default;
};

// Writes the header and the line of every checked row to a file that replaces `path` only
// once it is complete, so a failed or stopped export leaves the old file as it was. The bar
// shows "Writing file: NAME", how far the rows are (with the count every 1,000 rows), then
// "Done." once the file is in place, and is back at rest when the export ends. Each statement
// that fails is reported through `trap` with its number; a table changed by another command
// meanwhile is such a failure. A stop of `operation` after any yield ends the export as a
// failure does, without a report. Answers whether the file was written.
bool WriteTableLines(const RowList& list, const QString& path, TableLineFormat& format,
                     ErrorTrap& trap, ProgressDisplay* progress, EventYield& events,
                     const LongOperation* operation);

}  // namespace tallowin
