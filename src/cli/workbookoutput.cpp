#include "cli/workbookoutput.h"

#include <QFile>
#include <QTemporaryDir>

#include "core/failure.h"
#include "results/replacingfile.h"

using namespace Qt::StringLiterals;

namespace tallowin {

WorkbookSummary SaveResultsWorkbook(const ListViewModel& list, const QString& path,
                                    EventYield& events, const LongOperation* operation) {
    // The workbook library writes to a path of its own choosing only; it is built in a
    // private folder and then copied into place.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        throw Failure(u"Cannot create a temporary folder: "_s + scratch.errorString());
    }
    const QString built = scratch.filePath(u"results.xlsx"_s);
    const WorkbookSummary summary =
        WriteResultsWorkbook(list, built, events, kSheetRowLimit, operation);

    QFile source(built);
    if (!source.open(QIODevice::ReadOnly)) {
        throw Failure(u"Cannot read the workbook just written: "_s + source.errorString());
    }
    // Left without commit, the target discards its temporary file and stays as it was.
    ReplacingFile target(path);
    target.open();
    constexpr qint64 kPiece = qint64(1) << 20;
    while (!source.atEnd()) {
        if (operation != nullptr) {
            operation->checkStop();
        }
        const QByteArray piece = source.read(kPiece);
        if (piece.isEmpty() && source.error() != QFileDevice::NoError) {
            throw Failure(u"Cannot read the workbook just written: "_s + source.errorString());
        }
        target.write(piece);
    }
    if (operation != nullptr) {
        operation->checkStop();
    }
    target.commit();
    return summary;
}

}  // namespace tallowin
