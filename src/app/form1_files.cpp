// The input file list of the main window: its buttons, its gestures and their handlers.
#include <QAbstractItemView>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QPushButton>

#include "app/filelistgestures.h"
#include "app/form1.h"
#include "app/windowlook.h"
#include "core/errortrap.h"
#include "filelist/filelistcommands.h"
#include "filelist/samplefiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {

// Seven buttons go into a two-column grid, three full rows and then only column 1 of row 3, so
// m_fileButtons has to exist before this runs.
void Form1::setUpInputFileList() {
    PushButton1 = MakeButton(this, u"PushButton1"_s, u"Add CSV Files"_s, &Form1::PushButton1_Click);
    PushButton5 = MakeButton(this, u"PushButton5"_s, u"Add All CSV Files In Folder"_s,
                             &Form1::PushButton5_Click);
    PushButton21 = MakeButton(this, u"PushButton21"_s, u"Load List Of Files From Text File"_s,
                              &Form1::PushButton21_Click);
    PushButton14 = MakeButton(this, u"PushButton14"_s, u"Clear List"_s, &Form1::PushButton14_Click);
    PushButton3 = MakeButton(this, u"PushButton3"_s, u"Remove Filenames Containing X"_s,
                             &Form1::PushButton3_Click);
    PushButton11 = MakeButton(this, u"PushButton11"_s, u"Remove Filenames Not Cont. X"_s,
                              &Form1::PushButton11_Click);
    PushButton23 = MakeButton(this, u"PushButton23"_s, u"Load Sample/Example Files"_s,
                              &Form1::PushButton23_Click);
    m_fileButtons->addWidget(PushButton1, 0, 0);
    m_fileButtons->addWidget(PushButton5, 0, 1);
    m_fileButtons->addWidget(PushButton21, 1, 0);
    m_fileButtons->addWidget(PushButton14, 1, 1);
    m_fileButtons->addWidget(PushButton3, 2, 0);
    m_fileButtons->addWidget(PushButton11, 2, 1);
    m_fileButtons->addWidget(PushButton23, 3, 1);

    // FileListGestures is given the window and ListView1; no pointer to it is kept here.
    new FileListGestures(*this, ListView1);
}

// Built anew for each handler, it bundles the platform with the window in the two roles the
// file-list commands take from it.
FileListContext Form1::fileListContext() {
    return {m_platform, *this, *this};
}

// Only the first row the selection model lists counts, so with several rows selected just one is
// ever reported.
qsizetype Form1::selectedFileRow() const {
    const QModelIndexList rows = ListView1->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void Form1::PushButton1_Click() {
    FileListContext context = fileListContext();
    AddCsvFiles(context, u"Form1.PushButton1_Click"_s);
}

void Form1::PushButton5_Click() {
    FileListContext context = fileListContext();
    AddAllFilesInFolder(context, u"Form1.PushButton5_Click"_s);
}

void Form1::PushButton21_Click() {
    FileListContext context = fileListContext();
    LoadListOfFiles(context, u"Form1.PushButton21_Click"_s);
}

// Unlike the other file buttons, this calls LoadSampleFiles directly, as step 100 of an ErrorTrap
// that reports to the platform's errors under this handler's name, and fills m_inputFiles itself.
void Form1::PushButton23_Click() {
    ErrorTrap trap(m_platform.errors, u"Form1.PushButton23_Click"_s);
    trap.step(100, [&] { LoadSampleFiles(m_platform, m_inputFiles); });
}

void Form1::PushButton3_Click() {
    FileListContext context = fileListContext();
    RemoveFilenames(context, RemoveWhen::Containing, u"Form1.PushButton3_Click"_s);
}

void Form1::PushButton11_Click() {
    FileListContext context = fileListContext();
    RemoveFilenames(context, RemoveWhen::NotContaining, u"Form1.PushButton11_Click"_s);
}

void Form1::PushButton14_Click() {
    FileListContext context = fileListContext();
    ClearFileList(context);
}

// A double-click removes the selected row; with nothing selected, -1 is passed on to RemoveFileRow
// as it stands.
void Form1::ListView1_DblClick() {
    FileListContext context = fileListContext();
    RemoveFileRow(context, selectedFileRow());
}

// Only Delete acts, removing the selected row the same way a double-click does; every other key is
// ignored.
void Form1::ListView1_KeyDown(int key) {
    if (key != Qt::Key_Delete) {
        return;
    }
    FileListContext context = fileListContext();
    RemoveFileRow(context, selectedFileRow());
}

// Dropped paths go to AddDroppedPaths, with this handler named as the location.
void Form1::ListView1_OLEDragDrop(const QStringList& paths) {
    FileListContext context = fileListContext();
    AddDroppedPaths(context, paths, u"Form1.ListView1_OLEDragDrop"_s);
}

}  // namespace tallowin
