/*
 * Starts the program: it builds the platform services as locals, bundles them into one Platform
 * that the main window and its commands share, then loads and shows the window and enters the
 * event loop. Each service lives until main returns, so the references the window holds stay valid
 * for the whole run.
 */
#include <QApplication>
#include <QTimer>

#include "app/mainwindow.h"
#include "core/memorytuning.h"
#include "platform/problemreports.h"
#include "platform/timeslicedyield.h"
#include "platform_qt/desktopspreadsheetapplication.h"
#include "platform_qt/qtplatform.h"

int main(int argc, char* argv[]) {
    tallowin::KeepLargeBuffersForReuse();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallowin"));
    QApplication::setOrganizationName(QStringLiteral("Quenby"));

    tallowin::QtDialogs dialogs;
    tallowin::QtSettingsStore settings;
    tallowin::TimeSlicedYield events;
    tallowin::QtClipboard clipboard;
    tallowin::DesktopShell shell;
    tallowin::SystemRandom random;
    tallowin::LongOperations operations;
    tallowin::ProblemReports errors(dialogs, operations);
    tallowin::Platform platform{dialogs, settings,   errors,
                                events,  clipboard,  shell,
                                random,  operations, QCoreApplication::applicationDirPath()};

    // Declared before the window, so the spreadsheet object is destroyed after it; the window
    // keeps only a pointer to it.
    tallowin::DesktopSpreadsheetApplication spreadsheet;
    tallowin::MainWindow form(platform);
    form.setSpreadsheetApplication(&spreadsheet);
    dialogs.setParentWindow(&form);
    form.load();
    form.show();
    if (!settings.problem().isEmpty()) {
        // Said once, over the window, when the window is up.
        QTimer::singleShot(0, &form, [&] { tallowin::ShowMessage(platform, settings.problem()); });
    }
    return QApplication::exec();
}
