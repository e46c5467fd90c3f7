#include "extract/extractionrun.h"

#include "core/errortrap.h"
#include "core/failure.h"
#include "core/paths.h"
#include "core/textfilereader.h"
#include "extract/readahead.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

constexpr int kSourceFilenameTwips = 3000;
constexpr int kExtractionResultsTwips = 4400;
constexpr int kResultsTwips = 7000;

}  // namespace

QString InputFileAt(ExtractionHost& host, qsizetype index) {
    // Files can be removed while a run yields; a row that is gone is a failed step.
    ListViewModel& files = host.inputFileList();
    if (index >= files.size()) {
        throw Failure(u"The file list no longer has a row "_s + QString::number(index + 1));
    }
    return files.text(index);
}

void ShowShareOfFilesBegun(ExtractionHost& host, qsizetype index) {
    const qsizetype now = qMax<qsizetype>(1, host.inputFileList().size());
    host.setProgressValue(double(index + 1) / double(now) * 100.0);
}

void ShowProcessingFile(ExtractionHost& host, const QString& path) {
    host.setProgressText(u"Processing: "_s + GetFilenameFromPath(path));
}

void AddResult(ExtractionHost& host, QStringView candidate, const QString& path) {
    const bool unique = host.removeDuplicates();
    host.resultTable().appendResult(candidate, host.showSourceFilename() ? &path : nullptr, unique);
}

void SetUpResultColumns(ExtractionHost& host) {
    ListViewModel& table = host.resultTable();
    table.clearColumns();
    if (host.showSourceFilename()) {
        table.appendColumn(kSourceFilenameCaption, kSourceFilenameTwips);
        table.appendColumn(kExtractionResultsCaption, kExtractionResultsTwips);
    } else {
        table.appendColumn(kResultsCaption, kResultsTwips);
    }
}

void ExtractionRun(ExtractionContext& context, const LineCommand& command) {
    ExtractionHost& host = context.host;
    Platform& platform = context.platform;
    ErrorTrap trap(platform.errors, command.location);

    if (trap.test(100, [&] { return context.isBusy; })) {
        return;
    }
    context.isBusy = true;
    if (command.clearRowsBeforeChecks) {
        trap.step(102, [&] { host.resultTable().clearRows(); });
    }
    if (command.mayRun && !trap.test(104, [&] { return command.mayRun(); })) {
        context.isBusy = false;
        return;
    }
    if (trap.test(106, [&] { return host.inputFileList().isEmpty(); })) {
        trap.step(108, [&] { ShowMessage(platform, kNoFilesMessage); });
        context.isBusy = false;
        return;
    }
    if (!command.clearRowsBeforeChecks) {
        trap.step(110, [&] { host.resultTable().clearRows(); });
    }
    trap.step(112, [&] { SetUpResultColumns(host); });

    const qsizetype fileCount = host.inputFileList().size();
    ReadAhead readAhead;
    for (qsizetype i = 0; i < fileCount; ++i) {
        trap.step(114, [&] { ShowShareOfFilesBegun(host, i); });
        QString path;
        if (!trap.step(116, [&] { path = InputFileAt(host, i); })) {
            continue;
        }
        trap.step(118, [&] { ShowProcessingFile(host, path); });
        platform.events.yield();
        host.setBusyPointer(true);
        TextLines lines;
        if (!trap.step(120, [&] { lines = readAhead.take(path, platform.events); })) {
            continue;  // reported; the next file goes on
        }
        readAhead.startAfter(host.inputFileList(), i, fileCount);
        const qsizetype lineCount = lines.size();
        for (qsizetype j = 0; j < lineCount; ++j) {
            platform.events.yield();
            const QStringView candidate = lines.at(j);
            if (!command.accepts || trap.test(122, [&] { return command.accepts(candidate); })) {
                trap.step(124, [&] { AddResult(host, candidate, path); });
            }
        }
    }
    host.setBusyPointer(false);
    host.setProgressValue(0);
    host.setProgressText(kProgressRestCaption);
    context.isBusy = false;
}

void ExtractAllLines(ExtractionContext& context, const QString& location) {
    LineCommand command;
    command.location = location;
    command.clearRowsBeforeChecks = true;
    ExtractionRun(context, command);
}

}  // namespace tallowin
