#pragma once

#include <QStringList>

#include "platform/spreadsheetapplication.h"

namespace tallowin::testing {

// A spreadsheet program that is there or not, as the test decides, and records the
// workbooks it was asked to open.
class FakeSpreadsheetApplication final : public SpreadsheetApplication {
public:
    bool isInstalled() override {
        ++probes;
        return installed;
    }
    bool open(const QString& workbookPath) override {
        opened.append(workbookPath);
        return opens;
    }

    bool installed = true;
    bool opens = true;
    int probes = 0;
    QStringList opened;
};

}  // namespace tallowin::testing
