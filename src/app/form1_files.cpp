// The input file list of the main window: its buttons, its gestures and their handlers.
#include <QAbstractItemView>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QPushButton>

#include "app/filelistgestures.h"
#include "app/form1.h"
#include "core/errortrap.h"
#include "filelist/filelistcommands.h"
#include "filelist/samplefiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {

void Form1::setUpInputFileList() {
    PushButton1 = makeButton(u"PushButton1"_s, u"Add CSV Files"_s);
    PushButton5 = makeButton(u"PushButton5"_s, u"Add All CSV Files In Folder"_s);
    PushButton21 = makeButton(u"PushButton21"_s, u"Load List Of Files From Text File"_s);
    PushButton14 = makeButton(u"PushButton14"_s, u"Clear List"_s);
    PushButton3 = makeButton(u"PushButton3"_s, u"Remove Filenames Containing X"_s);
    PushButton11 = makeButton(u"PushButton11"_s, u"Remove Filenames Not Cont. X"_s);
    PushButton23 = makeButton(u"PushButton23"_s, u"Load Sample/Example Files"_s);
    m_fileButtons->addWidget(PushButton1, 0, 0);
    m_fileButtons->addWidget(PushButton5, 0, 1);
    m_fileButtons->addWidget(PushButton21, 1, 0);
    m_fileButtons->addWidget(PushButton14, 1, 1);
    m_fileButtons->addWidget(PushButton3, 2, 0);
    m_fileButtons->addWidget(PushButton11, 2, 1);
    m_fileButtons->addWidget(PushButton23, 3, 1);

    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Click(); });
    connect(PushButton5, &QPushButton::clicked, this, [this] { PushButton5_Click(); });
    connect(PushButton21, &QPushButton::clicked, this, [this] { PushButton21_Click(); });
    connect(PushButton14, &QPushButton::clicked, this, [this] { PushButton14_Click(); });
    connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Click(); });
    connect(PushButton11, &QPushButton::clicked, this, [this] { PushButton11_Click(); });
    connect(PushButton23, &QPushButton::clicked, this, [this] { PushButton23_Click(); });
    new FileListGestures(*this, ListView1);
}

FileListContext Form1::fileListContext() {
    return {m_platform, m_inputFiles, [this] { return isBusyPointer(); },
            [this](bool busy) { setBusyPointer(busy); }};
}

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

void Form1::ListView1_DblClick() {
    FileListContext context = fileListContext();
    RemoveFileRow(context, selectedFileRow());
}

void Form1::ListView1_KeyDown(int key) {
    if (key != Qt::Key_Delete) {
        return;
    }
    FileListContext context = fileListContext();
    RemoveFileRow(context, selectedFileRow());
}

void Form1::ListView1_OLEDragDrop(const QStringList& paths) {
    FileListContext context = fileListContext();
    AddDroppedPaths(context, paths, u"Form1.ListView1_OLEDragDrop"_s);
}

}  // namespace tallowin
