#include "cli/outputchecks.h"

#include "core/paths.h"
#include "results/outputtargets.h"

using namespace Qt::StringLiterals;

namespace tallowin {

// The files this run writes, by the options that name them.
std::vector<NamedOutput> RunOutputs(const CliOptions& options) {
    std::vector<NamedOutput> outputs;
    const QString jobOutput = u"the job's output"_s;
    if (!options.saveText.isEmpty()) {
        outputs.push_back({options.outputFromJob ? jobOutput : u"--save-text"_s, options.saveText});
    }
    if (!options.saveXlsx.isEmpty()) {
        outputs.push_back({options.outputFromJob ? jobOutput : u"--save-xlsx"_s, options.saveXlsx});
    }
    if (!options.saveCsv.isEmpty()) {
        outputs.push_back({options.outputFromJob ? jobOutput : u"--save-csv"_s, options.saveCsv});
    }
    if (!options.problemsFile.isEmpty()) {
        outputs.push_back({u"--problems-file"_s, options.problemsFile});
    }
    return outputs;
}

// Two outputs on one file would leave only the one written last; neither may be the job
// file being run. False, with a usage error said, when they are not apart.
bool OutputsApart(CliRunParts& parts, const std::vector<NamedOutput>& outputs,
                  const QString& jobFile) {
    std::vector<FileIdentity> identities;
    for (const NamedOutput& output : outputs) {
        identities.push_back(FileIdentity::of(output.path));
    }
    for (size_t k = 0; k < outputs.size(); ++k) {
        for (size_t earlier = 0; earlier < k; ++earlier) {
            if (identities[k] == identities[earlier]) {
                parts.refuse(outputs[earlier].label + u" and "_s + outputs[k].label +
                             u" name the same file: "_s + ShownPath(outputs[k].path));
                return false;
            }
        }
        if (!jobFile.isEmpty() && InputWrittenBy(outputs[k].path, {jobFile})) {
            parts.refuse(outputs[k].label + u": "_s + ShownPath(jobFile) +
                         u" is the job file; choose another name"_s);
            return false;
        }
    }
    return true;
}

// No output may replace an input of the run. False, with a usage error said, when one
// would.
bool OutputsNotInputs(CliRunParts& parts, const std::vector<NamedOutput>& outputs,
                      const QStringList& inputs) {
    for (const NamedOutput& output : outputs) {
        if (InputWrittenBy(output.path, inputs)) {
            parts.refuse(output.label + u": "_s + OutputIsAnInputMessage(output.path));
            return false;
        }
    }
    return true;
}

}  // namespace tallowin
