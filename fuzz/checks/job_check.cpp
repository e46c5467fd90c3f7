// Input: the bytes of a job file.
#include <exception>

#include "checksupport.h"
#include "fuzzchecks.h"
#include "jobs/jobfile.h"

using namespace Qt::StringLiterals;

namespace tallowin::fuzz {

void CheckJob(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString folder = u"/jobs/weekly"_s;
    const QString shown = u"weekly.tallowin"_s;
    Job job;
    try {
        job = ParseJob(bytes, folder, shown);
    } catch (const JobFileError& error) {
        // Every refusal names the file it is about.
        if (!error.description().startsWith(shown + u": "_s)) {
            Disagree("a refusal that does not name the file", error.description());
        }
        return;
    } catch (const std::exception& error) {
        Disagree("a failure other than a refusal", QString::fromUtf8(error.what()));
    }
    // A job taken is written and read back as itself, and writing it again gives the same text
    // wherever its folder is.
    const QByteArray text = JobFileText(job, folder);
    Job again;
    try {
        again = ParseJob(text, folder, shown);
    } catch (const JobFileError& error) {
        Disagree("a written job is refused", error.description(), QString::fromUtf8(text));
    }
    if (!(again == job)) {
        Disagree("a written job reads back as another",
                 QString::fromUtf8(JobFileText(again, folder)), QString::fromUtf8(text));
    }
    // A path kept absolute that lies inside the other folder would rightly be kept relative
    // there.
    const QString moved = u"/mnt/usb"_s;
    if (text.contains("\"/mnt/usb")) {
        return;
    }
    const Job movedJob = ParseJob(text, moved, shown);
    if (JobFileText(movedJob, moved) != text) {
        Disagree("a job reads differently from a moved folder",
                 QString::fromUtf8(JobFileText(movedJob, moved)), QString::fromUtf8(text));
    }
}

}  // namespace tallowin::fuzz
