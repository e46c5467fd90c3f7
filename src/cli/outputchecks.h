#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "cli/clioptions.h"
#include "cli/clirunparts.h"

namespace tallowin {

// A file a run writes, by the option that names it.
struct NamedOutput {
    QString label;  // "--save-text"
    QString path;
};

// The files a run writes, by the options that name them.
std::vector<NamedOutput> RunOutputs(const CliOptions& options);

// Two outputs on one file would leave only the one written last; neither may be the job file
// being run (`jobFile`, empty for none). False, with a usage error said, when they are not
// apart.
bool OutputsApart(CliRunParts& parts, const std::vector<NamedOutput>& outputs,
                  const QString& jobFile);

// No output may replace an input of the run. False, with a usage error said, when one would.
bool OutputsNotInputs(CliRunParts& parts, const std::vector<NamedOutput>& outputs,
                      const QStringList& inputs);

}  // namespace tallowin
