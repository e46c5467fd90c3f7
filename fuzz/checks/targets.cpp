/*
 * Lists each fuzz target by name with the check it runs. The list is built once, on the first
 * call, and the same vector is answered on every call after, so a runner can look a check up by
 * name.
 */
#include "fuzzchecks.h"

namespace tallowin::fuzz {

const std::vector<Target>& Targets() {
    static const std::vector<Target> targets = {
        {"blockreader", CheckBlockReader},
        {"bytesearch", CheckByteSearch},
        {"regexsearch", CheckRegexSearch},
        {"betweenmarkers", CheckBetweenMarkers},
        {"linenumbers", CheckLineNumbers},
        {"filelist", CheckFileList},
        {"clioptions", CheckCliOptions},
        {"archive", CheckArchive},
        {"compressedstream", CheckCompressedStream},
        {"job", CheckJob},
        {"workbook", CheckWorkbook},
        {"csvrecords", CheckCsvRecords},
    };
    return targets;
}

}  // namespace tallowin::fuzz
