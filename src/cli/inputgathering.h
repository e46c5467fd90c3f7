#pragma once

#include <QStringList>
#include <vector>

#include "cli/clirunparts.h"
#include "core/rowlist.h"
#include "extract/rundescription.h"
#include "extract/textsets.h"

namespace tallowin {

// Fills a run's file list and its text-set items from the command line's inputs, by the rules
// of the window's own commands; an input that cannot be read is a problem and the rest goes on.
class InputGathering final {
public:
    InputGathering(CliRunParts& parts, RowList& files) : m_parts(parts), m_files(files) {}

    // The file list is filled as the window fills it, input by input in the order given
    // (InputsInGatherOrder).
    void gatherInputs(const std::vector<RunInput>& inputs);
    // The items of --item and --items-file, appended in the order of the command line.
    void gatherItems(MemoryTextSetList& items);

private:
    void gatherList(const FileListSource& list);
    void gatherFolder(const QString& folder, const QString& extension);

    CliRunParts& m_parts;
    RowList& m_files;
};

// Every file a run reads: the gathered file list, the list files and the item files.
QStringList FilesRead(const QStringList& fileList, const std::vector<RunInput>& inputs,
                      const std::vector<TextSetItemSource>& itemSources);

}  // namespace tallowin
