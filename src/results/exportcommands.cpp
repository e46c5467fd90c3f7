#include "results/exportcommands.h"

#include <functional>

#include "core/errortrap.h"
#include "core/paths.h"
#include "platform/dialogs.h"
#include "platform/longoperation.h"
#include "results/csvexport.h"
#include "results/outputtargets.h"
#include "results/spreadsheetexport.h"
#include "results/textexport.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

const QString kSaveTitle = u"Save"_s;
// Qt's form of "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|": on this platform a name
// need not have a dot, so all files are "*".
const QStringList kSaveFilters = {u"Text Files (*.txt)"_s, kAllFilesFilter};
// The same for "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|".
const QStringList kCsvFilters = {u"CSV Files (*.csv)"_s, kAllFilesFilter};
const QString kDoneMessage = u"Done."_s;
// Spreadsheet programs read a CSV file as UTF-8 only when it begins with the mark.
constexpr bool kCsvByteOrderMark = true;
const QString kExcelMissingForProbe =
    u"Excel is not installed on this computer. You need to have it installed to use this software without error."_s;
const QString kExcelMissingForCommand =
    u"Excel is not installed on this computer. You need to have it installed to use this feature."_s;
const QString kSaveWorkbookInstead =
    u"Save the results as an Excel workbook file (.xlsx) instead?"_s;
const QStringList kWorkbookFilters = {u"Excel Workbook (*.xlsx)"_s};

// Asks where to save: the save dialog, whose selected filter gives its extension to a name
// typed without one, then, for a file that exists, whether to replace it. Empty when the
// user cancelled either. The statements are numbered from `line`.
QString AskSavePath(Platform& platform, ErrorTrap& trap, int line, const QStringList& filters,
                    InputFiles& inputs) {
    QString path;
    trap.step(line, [&] {
        const SaveChoice choice = platform.dialogs.chooseSaveFile(kSaveTitle, filters);
        path = PathWithFilterSuffix(choice.path, choice.filter);
    });
    if (trap.test(line + 2, [&] { return path.isEmpty(); })) {
        return {};
    }
    if (trap.test(line + 4, [&] { return FileExists(path); })) {
        // Replacing an input would lose it; the user picks another name.
        if (InputWrittenBy(path, inputs.inputFileList().rowTexts())) {
            platform.dialogs.message(OutputIsAnInputMessage(path), platform.shortTitle,
                                     MessageIcon::Warning, MessageButtons::Ok);
            return {};
        }
        bool replace = false;
        trap.step(line + 6, [&] { replace = AskYesNo(platform, OverwriteQuestion(path)); });
        if (!replace) {
            return {};
        }
    }
    return path;
}

QString NotSavedSummary(const QString& path) {
    return u"Stopped: "_s + GetFilenameFromPath(path) + u" was not saved."_s;
}

// Without a spreadsheet program to open them, the results can still be saved as a workbook
// file of the user's choosing, written as the spreadsheet export writes it.
void SaveWorkbookInstead(const RowList& results, InputFiles& inputs, ProgressDisplay& progress,
                         BusyIndicator& busy, Platform& platform, ErrorTrap& trap) {
    if (results.isEmpty()) {
        trap.step(102, [&] { ShowMessage(platform, kExcelMissingForCommand); });
        return;
    }
    bool wanted = false;
    trap.step(102, [&] {
        wanted = AskYesNo(platform, kExcelMissingForCommand + u"\r\r"_s + kSaveWorkbookInstead);
    });
    const QString path =
        wanted ? AskSavePath(platform, trap, 120, kWorkbookFilters, inputs) : QString();
    if (path.isEmpty()) {
        return;
    }
    LongOperation operation(platform.operations);
    trap.step(128, [&] { busy.setBusyPointer(true); });
    WorkbookSummary summary;
    bool saved = false;
    try {
        saved = trap.step(130, [&] {
            summary = SaveResultsWorkbook(results, path, platform.events, &operation, &progress);
        });
    } catch (const OperationStopped&) {
        operation.endStopped(NotSavedSummary(path));
    }
    trap.step(132, [&] { busy.setBusyPointer(false); });
    if (!saved) {
        return;
    }
    if (summary.rowsLeftOut > 0) {
        trap.step(134, [&] {
            ShowMessage(platform, RowsLeftOutMessage(summary.rowsLeftOut, kSheetRowLimit));
        });
    }
    if (summary.cellsShortened > 0) {
        trap.step(136,
                  [&] { ShowMessage(platform, CellsShortenedMessage(summary.cellsShortened)); });
    }
    trap.step(138, [&] { ShowMessage(platform, kDoneMessage); });
}

// Asks where to save the results as a file of one of `filters` (and, for a file that exists,
// whether to replace it), writes it with `write` while the bar and the busy pointer show, then
// says "Done."; a stopped save says in the caption that the file was not saved.
using ResultsFileWriter =
    std::function<bool(const RowList& table, const QString& path, const LongOperation& operation)>;
void SaveResultsFile(Results& results, InputFiles& inputs, BusyIndicator& busy, Platform& platform,
                     const QString& location, const QStringList& filters,
                     const ResultsFileWriter& write) {
    ErrorTrap trap(platform.errors, location);
    const QString path = AskSavePath(platform, trap, 100, filters, inputs);
    if (path.isEmpty()) {
        return;
    }
    LongOperation operation(platform.operations);
    trap.step(108, [&] { busy.setBusyPointer(true); });
    bool saved = false;
    trap.step(110, [&] { saved = write(results.resultTable(), path, operation); });
    trap.step(112, [&] { busy.setBusyPointer(false); });
    if (!saved && operation.stopRequested()) {
        operation.endStopped(NotSavedSummary(path));
        return;
    }
    // A failed export has been reported already; "Done." would claim the file is there.
    if (saved) {
        trap.step(114, [&] { ShowMessage(platform, kDoneMessage); });
    }
}

}  // namespace

QString OverwriteQuestion(const QString& path) {
    return u"Are you sure you wish to overwrite "_s + path + u" ?"_s;
}

void SaveResultsAsTextFile(Results& results, InputFiles& inputs, ProgressDisplay& progress,
                           BusyIndicator& busy, Platform& platform, const QString& location) {
    SaveResultsFile(results, inputs, busy, platform, location, kSaveFilters,
                    [&](const RowList& table, const QString& path, const LongOperation& operation) {
                        return SaveAlignedText(table, path, &progress, platform.errors,
                                               platform.events, &operation);
                    });
}

void SaveResultsAsCsvFile(Results& results, InputFiles& inputs, ProgressDisplay& progress,
                          BusyIndicator& busy, Platform& platform, const QString& location) {
    SaveResultsFile(results, inputs, busy, platform, location, kCsvFilters,
                    [&](const RowList& table, const QString& path, const LongOperation& operation) {
                        return SaveResultsAsCsv(table, path, kCsvByteOrderMark, &progress,
                                                platform.errors, platform.events, &operation);
                    });
}

bool IsSpreadsheetApplicationInstalled(Platform& platform, SpreadsheetApplication* application) {
    // The probe answers instead of reporting: any failure means "not installed".
    bool installed = false;
    try {
        installed = application != nullptr && application->isInstalled();
    } catch (const std::exception&) {
        installed = false;
    }
    if (!installed) {
        ShowMessage(platform, kExcelMissingForProbe);
    }
    return installed;
}

void SaveResultsAsSpreadsheet(Results& results, InputFiles& inputs, ProgressDisplay& progress,
                              BusyIndicator& busy, Platform& platform,
                              SpreadsheetApplication* application, const QString& location) {
    ErrorTrap trap(platform.errors, location);
    const RowList& table = results.resultTable();
    if (trap.test(100, [&] { return !IsSpreadsheetApplicationInstalled(platform, application); })) {
        SaveWorkbookInstead(table, inputs, progress, busy, platform, trap);
        return;
    }
    trap.step(104, [&] { busy.setBusyPointer(true); });
    if (!trap.test(106, [&] { return table.isEmpty(); })) {
        trap.step(108, [&] { ExportResultsToSpreadsheet(table, platform, *application); });
    }
    trap.step(110, [&] { busy.setBusyPointer(false); });
}

}  // namespace tallowin
