#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "app/mainwindow.h"
#include "app/reportlistview.h"
#include "support/controls.h"
#include "support/fakes.h"
#include "support/resulttable.h"
#include "support/testfiles.h"

namespace tallowin::testing {

// A loaded main window over fake platform services, with helpers to add files of exact
// bytes and to read the results table back.
class LineCommandsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<MainWindow>(fake.platform);
        form->load();
    }

    void addFiles(const std::vector<QByteArray>& files) {
        for (const QByteArray& bytes : files) {
            const QString name = QStringLiteral("f") +
                                 QString::number(form->inputFileList().size() + 1) +
                                 QStringLiteral(".csv");
            form->inputFileList().appendRow(folder.write(name, bytes));
        }
    }

    // Each row as its text, or "#n|text" where n is the position of the row's source path
    // in the file list.
    QStringList results() const {
        const RowList& table = form->resultTable();
        const QStringList files = RowTexts(form->inputFileList());
        QStringList rows = RowTexts(table, RowForm::TextAndSubItem);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const ListRow& row = table.row(i);
            if (row.hasSubItem) {
                // A path missing from the file list shows as "#0".
                rows[i] = u'#' + QString::number(files.indexOf(row.text) + 1) + u'|' + row.subItem;
            }
        }
        return rows;
    }

    QStringList captions() const {
        QStringList list;
        for (int k = 0; k < form->resultTable().columnTotal(); ++k) {
            list.append(form->resultTable().column(k).caption);
        }
        return list;
    }

    // The state every run leaves behind.
    void expectAtRest() const {
        EXPECT_FALSE(form->lineCommandRunning());
        EXPECT_FALSE(form->isBusyPointer());
        EXPECT_EQ(form->progressText(), QStringLiteral("Progress Bar"));
        EXPECT_EQ(form->progressValue(), 0);
        EXPECT_TRUE(Find<ReportListView>(form, "ListView2")->isEnabled());
    }

    TempFolder folder;
    FakePlatform fake;
    std::unique_ptr<MainWindow> form;
};

}  // namespace tallowin::testing
