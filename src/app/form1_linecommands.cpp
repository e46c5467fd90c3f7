#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include "app/form1.h"
#include "app/windowlook.h"
#include "extract/linecommands.h"
#include "extract/linesbynumber.h"

using namespace Qt::StringLiterals;

namespace tallowin {

void Form1::addLineCommandsAndResultOperations() {
    addLineCommandButtons();
    addResultOperationButtons();
}

void Form1::addLineCommandButtons() {
    PushButton2 = MakeButton(this, u"PushButton2"_s, u"Extract All Lines Containing This Text:"_s,
                             &Form1::PushButton2_Click);
    PushButton8 = MakeButton(this, u"PushButton8"_s, u"Extract All Lines Not Contain. This Text:"_s,
                             &Form1::PushButton8_Click);
    PushButton7 = MakeButton(this, u"PushButton7"_s, u"Extract Lines By Number:"_s,
                             &Form1::PushButton7_Click);
    m_commandGrid->addWidget(PushButton2, 1, 1);
    m_commandGrid->addWidget(PushButton8, 2, 1);
    m_commandGrid->addWidget(PushButton7, 3, 1);
}

void Form1::PushButton2_Click() {
    if (refusedWhileResultsInUse()) {
        return;
    }
    m_lastCommand = JobCommand::Containing;
    ExtractionContext context = extractionContext();
    ExtractLinesContaining(context, u"Form1.PushButton2_Click"_s, [this] { return Text1->text(); });
}

void Form1::PushButton8_Click() {
    if (refusedWhileResultsInUse()) {
        return;
    }
    m_lastCommand = JobCommand::NotContaining;
    ExtractionContext context = extractionContext();
    ExtractLinesNotContaining(context, u"Form1.PushButton8_Click"_s,
                              [this] { return Text2->text(); });
}

void Form1::PushButton7_Click() {
    if (refusedWhileResultsInUse()) {
        return;
    }
    m_lastCommand = JobCommand::Numbers;
    ExtractionContext context = extractionContext();
    ExtractLinesByNumber(context, u"Form1.PushButton7_Click"_s, Text5->text());
}

}  // namespace tallowin
