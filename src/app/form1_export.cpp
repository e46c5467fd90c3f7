// The two exports of the results table: the aligned text file and the spreadsheet.

#include <QGridLayout>
#include <QPushButton>

#include "app/form1.h"
#include "core/errortrap.h"
#include "core/paths.h"
#include "platform/dialogs.h"
#include "results/spreadsheetexport.h"
#include "results/textexport.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

const QString kSaveTitle = u"Save"_s;
// Qt's form of "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|": on this platform a name
// need not have a dot, so all files are "*".
const QStringList kSaveFilters = {u"Text Files (*.txt)"_s, kAllFilesFilter};
const QString kDoneMessage = u"Done."_s;
const QString kExcelMissingForProbe =
    u"Excel is not installed on this computer. You need to have it installed to use this software without error."_s;
const QString kExcelMissingForCommand =
    u"Excel is not installed on this computer. You need to have it installed to use this feature."_s;
const QString kSaveWorkbookInstead =
    u"Save the results as an Excel workbook file (.xlsx) instead?"_s;
const QStringList kWorkbookFilters = {u"Excel Workbook (*.xlsx)"_s};

// The main window's progress bar, as the text export drives it.
class FormProgress final : public ExportProgress {
public:
    explicit FormProgress(ExtractionHost& host) : m_host(host) {}
    void setValue(double percent) override { m_host.setProgressValue(percent); }
    void setCaption(const QString& caption) override { m_host.setProgressText(caption); }

private:
    ExtractionHost& m_host;
};

// Asks where to save: the save dialog, whose selected filter gives its extension to a name
// typed without one, then, for a file that exists, whether to replace it. Empty when the
// user cancelled either. The statements are numbered from `line`.
QString AskSavePath(Platform& platform, ErrorTrap& trap, int line, const QStringList& filters) {
    QString path;
    trap.step(line, [&] {
        const SaveChoice choice = platform.dialogs.chooseSaveFile(kSaveTitle, filters);
        path = PathWithFilterSuffix(choice.path, choice.filter);
    });
    if (trap.test(line + 2, [&] { return path.isEmpty(); })) {
        return {};
    }
    if (trap.test(line + 4, [&] { return FileExists(path); })) {
        bool replace = false;
        trap.step(line + 6, [&] {
            replace = AskYesNo(platform, u"Are you sure you wish to overwrite "_s + path + u" ?"_s);
        });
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
void SaveWorkbookInstead(ExtractionHost& host, Platform& platform, const ListViewModel& results,
                         ErrorTrap& trap) {
    if (results.isEmpty()) {
        trap.step(102, [&] { ShowMessage(platform, kExcelMissingForCommand); });
        return;
    }
    bool wanted = false;
    trap.step(102, [&] {
        wanted = AskYesNo(platform, kExcelMissingForCommand + u"\r\r"_s + kSaveWorkbookInstead);
    });
    const QString path = wanted ? AskSavePath(platform, trap, 120, kWorkbookFilters) : QString();
    if (path.isEmpty()) {
        return;
    }
    LongOperation operation(platform.operations);
    trap.step(128, [&] { host.setBusyPointer(true); });
    WorkbookSummary summary;
    bool saved = false;
    try {
        saved = trap.step(130, [&] {
            FormProgress progress(host);
            summary = SaveResultsWorkbook(results, path, platform.events, &operation, &progress);
        });
    } catch (const OperationStopped&) {
        operation.endStopped(NotSavedSummary(path));
    }
    trap.step(132, [&] { host.setBusyPointer(false); });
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

}  // namespace

void Form1::setUpExports() {
    PushButton6 =
        makeButton(u"PushButton6"_s, u"Save Results As Text File"_s, &Form1::PushButton6_Click);
    PushButton12 =
        makeButton(u"PushButton12"_s, u"Save Results As Excel File"_s, &Form1::PushButton12_Click);
    m_resultButtons->addWidget(PushButton6, 1, 1);
    m_resultButtons->addWidget(PushButton12, 1, 2);
}

void Form1::PushButton6_Click() {
    if (refusedWhileResultsInUse()) {
        return;
    }
    ErrorTrap trap(m_platform.errors, u"Form1.PushButton6_Click"_s);
    const QString path = AskSavePath(m_platform, trap, 100, kSaveFilters);
    if (path.isEmpty()) {
        return;
    }
    LongOperation operation(m_platform.operations);
    trap.step(108, [&] { setBusyPointer(true); });
    bool saved = false;
    trap.step(110, [&] {
        FormProgress progress(*this);
        saved = SaveListviewProperlySpaced(m_results, path, &progress, m_platform.errors,
                                           m_platform.events, &operation);
    });
    trap.step(112, [&] { setBusyPointer(false); });
    if (!saved && operation.stopRequested()) {
        operation.endStopped(NotSavedSummary(path));
        return;
    }
    // A failed export has been reported already; "Done." would claim the file is there.
    if (saved) {
        trap.step(114, [&] { ShowMessage(m_platform, kDoneMessage); });
    }
}

bool Form1::SaveResultsAsExcelFileIsExcelInstalled() {
    // The probe answers instead of reporting: any failure means "not installed".
    bool installed = false;
    try {
        installed = m_spreadsheet != nullptr && m_spreadsheet->isInstalled();
    } catch (const std::exception&) {
        installed = false;
    }
    if (!installed) {
        ShowMessage(m_platform, kExcelMissingForProbe);
    }
    return installed;
}

void Form1::PushButton12_Click() {
    if (refusedWhileResultsInUse()) {
        return;
    }
    ErrorTrap trap(m_platform.errors, u"Form1.PushButton12_Click"_s);
    if (trap.test(100, [&] { return !SaveResultsAsExcelFileIsExcelInstalled(); })) {
        SaveWorkbookInstead(*this, m_platform, m_results, trap);
        return;
    }
    trap.step(104, [&] { setBusyPointer(true); });
    if (!trap.test(106, [&] { return m_results.isEmpty(); })) {
        trap.step(108, [&] { ExportResultsToSpreadsheet(m_results, m_platform, *m_spreadsheet); });
    }
    trap.step(110, [&] { setBusyPointer(false); });
}

}  // namespace tallowin
