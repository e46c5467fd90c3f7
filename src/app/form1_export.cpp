// The two exports of the results table: the aligned text file and the spreadsheet.

#include <QGridLayout>
#include <QPushButton>

#include "app/form1.h"
#include "app/windowlook.h"
#include "results/exportcommands.h"

using namespace Qt::StringLiterals;

namespace tallowin {

// Puts the two export buttons side by side in row 1 of the results' button grid, so
// m_resultButtons has to exist before this runs.
void Form1::setUpExports() {
    PushButton6 = MakeButton(this, u"PushButton6"_s, u"Save Results As Text File"_s,
                             &Form1::PushButton6_Click);
    PushButton12 = MakeButton(this, u"PushButton12"_s, u"Save Results As Excel File"_s,
                              &Form1::PushButton12_Click);
    m_resultButtons->addWidget(PushButton6, 1, 1);
    m_resultButtons->addWidget(PushButton12, 1, 2);
}

// While an operation reads or fills the results, the click is refused and the status line says
// why; nothing is saved.
void Form1::PushButton6_Click() {
    if (refusedWhileResultsInUse()) {
        return;
    }
    // The window is passed once for each host role the export takes from it, and the string names
    // this handler as the location.
    SaveResultsAsTextFile(*this, *this, *this, *this, m_platform, u"Form1.PushButton6_Click"_s);
}

// A null m_spreadsheet means no spreadsheet program is installed.
bool Form1::SaveResultsAsExcelFileIsExcelInstalled() {
    return IsSpreadsheetApplicationInstalled(m_platform, m_spreadsheet);
}

void Form1::PushButton12_Click() {
    if (refusedWhileResultsInUse()) {
        return;
    }
    SaveResultsAsSpreadsheet(*this, *this, *this, *this, m_platform, m_spreadsheet,
                             u"Form1.PushButton12_Click"_s);
}

}  // namespace tallowin
