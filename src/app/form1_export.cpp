// The two exports of the results table: the aligned text file and the spreadsheet.

#include <QGridLayout>
#include <QPushButton>

#include "app/form1.h"
#include "core/errortrap.h"
#include "core/paths.h"
#include "results/spreadsheetexport.h"
#include "results/textexport.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

const QString kSaveTitle = u"Save"_s;
// Qt's form of "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|": on this platform a name
// need not have a dot, so all files are "*".
const QStringList kSaveFilters = {u"Text Files (*.txt)"_s, u"All Files (*)"_s};
const QString kDoneMessage = u"Done."_s;
const QString kExcelMissingForProbe =
    u"Excel is not installed on this computer. You need to have it installed to use this software without error."_s;
const QString kExcelMissingForCommand =
    u"Excel is not installed on this computer. You need to have it installed to use this feature."_s;

// The main window's progress bar, as the text export drives it.
class FormProgress final : public ExportProgress {
public:
    explicit FormProgress(ExtractionHost& host) : m_host(host) {}
    void setValue(double percent) override { m_host.setProgressValue(percent); }
    void setCaption(const QString& caption) override { m_host.setProgressText(caption); }

private:
    ExtractionHost& m_host;
};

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
    ErrorTrap trap(m_platform.errors, u"Form1.PushButton6_Click"_s);
    QString path;
    trap.step(100, [&] { path = m_platform.dialogs.saveFile(kSaveTitle, kSaveFilters); });
    if (trap.test(102, [&] { return path.isEmpty(); })) {
        return;
    }
    if (trap.test(104, [&] { return FileExists(path); })) {
        bool replace = false;
        trap.step(106, [&] {
            replace =
                AskYesNo(m_platform, u"Are you sure you wish to overwrite "_s + path + u" ?"_s);
        });
        if (!replace) {
            return;
        }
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
        operation.endStopped(u"Stopped: "_s + GetFilenameFromPath(path) + u" was not saved."_s);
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
    ErrorTrap trap(m_platform.errors, u"Form1.PushButton12_Click"_s);
    if (trap.test(100, [&] { return !SaveResultsAsExcelFileIsExcelInstalled(); })) {
        trap.step(102, [&] { ShowMessage(m_platform, kExcelMissingForCommand); });
        return;
    }
    trap.step(104, [&] { setBusyPointer(true); });
    if (!trap.test(106, [&] { return m_results.isEmpty(); })) {
        trap.step(108, [&] { ExportResultsToSpreadsheet(m_results, m_platform, *m_spreadsheet); });
    }
    trap.step(110, [&] { setBusyPointer(false); });
}

}  // namespace tallowin
