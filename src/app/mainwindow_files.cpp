// The input file list of the main window: what its buttons and gestures ask for.
#include "app/filelistpanel.h"
#include "app/mainwindow.h"
#include "core/errortrap.h"
#include "filelist/filelistcommands.h"
#include "filelist/samplefiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {

// Built afresh for each command: the platform plus the window itself, given twice for the
// context's two window references, so the commands work back through this window.
FileListContext MainWindow::fileListContext() {
    return {m_platform, *this, *this};
}

qsizetype MainWindow::selectedFileRow() const {
    return m_filePanel->selectedRow();
}

void MainWindow::addCsvFiles() {
    FileListContext context = fileListContext();
    // The Form1 label goes to the command with the work, the same kind of label the trap in
    // loadSampleFiles reports its errors under.
    AddCsvFiles(context, u"Form1.PushButton1_Click"_s);
}

void MainWindow::addFolder() {
    FileListContext context = fileListContext();
    AddAllFilesInFolder(context, u"Form1.PushButton5_Click"_s);
}

void MainWindow::loadFileList() {
    FileListContext context = fileListContext();
    LoadListOfFiles(context, u"Form1.PushButton21_Click"_s);
}

void MainWindow::loadSampleFiles() {
    ErrorTrap trap(m_platform.errors, u"Form1.PushButton23_Click"_s);
    // The sample files go straight into m_inputFiles under the window's own trap, with 100 as the
    // step the trap is told it is at.
    trap.step(100, [&] { LoadSampleFiles(m_platform, m_inputFiles); });
}

void MainWindow::removeFilenamesContaining() {
    FileListContext context = fileListContext();
    RemoveFilenames(context, RemoveWhen::Containing, u"Form1.PushButton3_Click"_s);
}

void MainWindow::removeFilenamesNotContaining() {
    FileListContext context = fileListContext();
    RemoveFilenames(context, RemoveWhen::NotContaining, u"Form1.PushButton11_Click"_s);
}

void MainWindow::clearFileList() {
    FileListContext context = fileListContext();
    ClearFileList(context);
}

void MainWindow::removeSelectedFile() {
    FileListContext context = fileListContext();
    // The panel's selected row is passed on without a range check here.
    RemoveFileRow(context, selectedFileRow());
}

void MainWindow::addDroppedPaths(const QStringList& paths) {
    FileListContext context = fileListContext();
    AddDroppedPaths(context, paths, u"Form1.ListView1_OLEDragDrop"_s);
}

}  // namespace tallowin
