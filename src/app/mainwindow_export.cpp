// The exports of the results table: the aligned text file, the CSV file and the spreadsheet.

#include "app/mainwindow.h"
#include "results/exportcommands.h"

using namespace Qt::StringLiterals;

namespace tallowin {

void MainWindow::saveResultsAsText() {
    if (refusedWhileResultsInUse()) {
        return;
    }
    SaveResultsAsTextFile(*this, *this, *this, *this, m_platform, u"Form1.PushButton6_Click"_s);
}

void MainWindow::saveResultsAsCsv() {
    if (refusedWhileResultsInUse()) {
        return;
    }
    SaveResultsAsCsvFile(*this, *this, *this, *this, m_platform, u"Form1.SaveResultsAsCsv_Click"_s);
}

bool MainWindow::isSpreadsheetProgramInstalled() {
    return IsSpreadsheetApplicationInstalled(m_platform, m_spreadsheet);
}

void MainWindow::exportToSpreadsheet() {
    if (refusedWhileResultsInUse()) {
        return;
    }
    SaveResultsAsSpreadsheet(*this, *this, *this, *this, m_platform, m_spreadsheet,
                             u"Form1.PushButton12_Click"_s);
}

}  // namespace tallowin
