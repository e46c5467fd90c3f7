#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "core/failure.h"
#include "core/paths.h"
#include "results/csvexport.h"
#include "results/replacingfile.h"
#include "results/spreadsheetexport.h"
#include "results/textexport.h"
#include "support/fakefilesystem.h"
#include "support/fakes.h"
#include "support/resulttable.h"
#include "support/testfiles.h"
#include "support/workbookreader.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::FakeFileSystem;
using testing::ReadAll;
using testing::TempFolder;

struct stat StatusOf(const QString& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status;
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden |
                                  QDir::System);
}

// Replaces `path` with `bytes`; the failure's text, or empty when the file was replaced.
QString Replace(const QString& path, const QByteArray& bytes) {
    try {
        ReplacingFile file(path);
        file.open();
        file.write(bytes);
        file.commit();
        return {};
    } catch (const Failure& failure) {
        return failure.description();
    }
}

// A name that is not UTF-8 (Latin-1 "café") is replaced as itself: no second file appears under
// a lookalike name, and the file holds the new bytes.
TEST(ReplacingFileNames, ANameKeptAsItsBytesIsReplacedNotALookalike) {
    TempFolder folder;
    const QString path = folder.writeNamed("caf\xE9.txt", "old");
    EXPECT_EQ(Replace(path, "new content"), QString());
    // Counted by the system: Qt's folder listing leaves out names that are not UTF-8.
    int entries = 0;
    if (DIR* dir = ::opendir(QFile::encodeName(folder.path()).constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            entries += entry->d_name[0] == '.' ? 0 : 1;
        }
        ::closedir(dir);
    }
    EXPECT_EQ(entries, 1);
    const std::optional<QByteArray> native = NativePathBytes(path);
    ASSERT_TRUE(native.has_value());
    const int fd = ::open(native->constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char buffer[64] = {};
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    EXPECT_EQ(QByteArray(buffer, int(got)), QByteArray("new content"));
}

void SetMode(const QString& path, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

struct ModeCase {
    const char* name;
    mode_t mode;
    bool refused;
};

void PrintTo(const ModeCase& modeCase, std::ostream* out) {
    *out << modeCase.name;
}

class ReplacedMode : public ::testing::TestWithParam<ModeCase> {};

// A target no one may write to is refused as a direct write would refuse it (the read-only
// attribute holds for the administrator too); every other keeps its mode, set-id bits
// included.
TEST_P(ReplacedMode, IsKeptOrTheTargetIsRefused) {
    const ModeCase& modeCase = GetParam();
    TempFolder folder;
    const QString path = folder.write(u"out.txt"_s, "old");
    SetMode(path, modeCase.mode);
    const QString failure = Replace(path, "new");
    if (modeCase.refused) {
        EXPECT_EQ(failure, u"Cannot create the file "_s + path + u": Permission denied"_s);
        EXPECT_EQ(ReadAll(path), "old");
    } else {
        EXPECT_EQ(failure, QString());
        EXPECT_EQ(ReadAll(path), "new");
    }
    EXPECT_EQ(StatusOf(path).st_mode & 07777, modeCase.mode);
    EXPECT_EQ(Entries(folder.path()), QStringList{u"out.txt"_s});
}

INSTANTIATE_TEST_SUITE_P(
    Results, ReplacedMode,
    ::testing::Values(ModeCase{"ReadOnly", 0444, true}, ModeCase{"NoPermissionAtAll", 0000, true},
                      ModeCase{"OwnerAndGroup", 0640, false}, ModeCase{"Private", 0600, false},
                      ModeCase{"WriteOnly", 0200, false}, ModeCase{"SetUserId", 04755, false},
                      ModeCase{"SetGroupId", 02755, false}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST(ReplacingFile, ANewFileGetsTheModeEveryNewFileGets) {
    TempFolder folder;
    const mode_t saved = ::umask(027);
    const QString path = folder.filePath(u"new.txt"_s);
    EXPECT_EQ(Replace(path, "new"), QString());
    ::umask(saved);
    EXPECT_EQ(ReadAll(path), "new");
    EXPECT_EQ(StatusOf(path).st_mode & 07777, 0640u);
}

// A replacement is given to the user and group of the file it replaces. A process that may
// not give a file away gives it the group alone; either way the mode is kept, set-id bits
// included, and the replacement takes the target's place.
TEST(ReplacingFile, TheOwnerAndGroupAreGivenToTheReplacement) {
    using Change = FakeFileSystem::OwnerChange;
    struct Case {
        const char* name;
        bool ownerChangeRefused;
        std::vector<Change> changes;
    };
    const Case cases[] = {
        {"given away", false, {Change{4242, 4343}}},
        {"owner refused", true, {Change{4242, 4343}, Change{FileSystem::kKeepId, 4343}}},
    };
    for (const Case& c : cases) {
        for (const mode_t mode : {0640, 04755}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(mode));
            TempFolder folder;
            const QString path = folder.write(u"theirs.txt"_s, "old");
            SetMode(path, mode);
            FakeFileSystem files;
            files.reportOwner(path, 4242, 4343);
            if (c.ownerChangeRefused) {
                files.refuseOwnerChange();
            }
            {
                const FileSystemOverride installed(files);
                EXPECT_EQ(Replace(path, "new"), QString());
            }
            EXPECT_EQ(ReadAll(path), "new");
            EXPECT_EQ(files.ownerChanges(), c.changes);
            EXPECT_EQ(StatusOf(path).st_mode & 07777, mode);
            EXPECT_EQ(Entries(folder.path()), QStringList{u"theirs.txt"_s});
        }
    }
}

// Run by the administrator, a replaced file stays with the user and group it belonged to.
TEST(ReplacingFile, TheOwnerAndGroupAreKept) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only the administrator can give a file to another user";
    }
    TempFolder folder;
    for (const mode_t mode : {0640, 04755}) {
        SCOPED_TRACE(mode);
        const QString path = folder.write(u"theirs.txt"_s, "old");
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 4242, 4343), 0);
        SetMode(path, mode);
        EXPECT_EQ(Replace(path, "new"), QString());
        EXPECT_EQ(ReadAll(path), "new");
        const struct stat status = StatusOf(path);
        EXPECT_EQ(status.st_uid, 4242u);
        EXPECT_EQ(status.st_gid, 4343u);
        EXPECT_EQ(status.st_mode & 07777, mode);
    }
}

// Each export's own way of saving the results to a path (the failure's text, or empty) and
// of reading the rows of its file back.
struct Export {
    const char* name;
    QString extension;  // that its file is known by
    std::function<QString(const RowList& list, const QString& path)> save;
    std::function<QStringList(const QString& path)> rows;
};

const Export kExports[] = {
    {"TextFile", u".txt"_s,
     [](const RowList& list, const QString& path) {
         testing::RecordingErrorReporter errors;
         testing::CountingYield events;
         if (SaveAlignedText(list, path, nullptr, errors, events)) {
             return QString();
         }
         return errors.reports.empty() ? u"failed, no report"_s : errors.reports[0].description;
     },
     [](const QString& path) {
         QStringList rows;
         for (const QByteArray& line : ReadAll(path).split('\n')) {
             if (!line.isEmpty()) {
                 rows.append(QString::fromUtf8(line).trimmed());
             }
         }
         return rows;
     }},
    {"CsvFile", u".csv"_s,
     [](const RowList& list, const QString& path) {
         testing::RecordingErrorReporter errors;
         testing::CountingYield events;
         if (SaveResultsAsCsv(list, path, false, nullptr, errors, events)) {
             return QString();
         }
         return errors.reports.empty() ? u"failed, no report"_s : errors.reports[0].description;
     },
     [](const QString& path) {
         QStringList rows;
         for (const QByteArray& line : ReadAll(path).split('\n')) {
             if (!line.isEmpty()) {
                 rows.append(QString::fromUtf8(line.chopped(1)));  // without its CR
             }
         }
         return rows;
     }},
    {"Workbook", u".xlsx"_s,
     [](const RowList& list, const QString& path) {
         testing::CountingYield events;
         try {
             SaveResultsWorkbook(list, path, events);
             return QString();
         } catch (const Failure& failure) {
             return failure.description();
         }
     },
     testing::ReadWorkbookRows},
};

void PrintTo(const Export& exporter, std::ostream* out) {
    *out << exporter.name;
}

class ExportTarget : public ::testing::TestWithParam<Export> {
protected:
    ExportTarget() { testing::FillList(list, {u"Results"_s}, {{u"new"_s}}); }
    QString save(const QString& path) const { return GetParam().save(list, path); }

    RowList list;
    TempFolder folder;
};

// The longest names a folder holds; a name of several-byte characters is cut whole.
TEST_P(ExportTarget, AnExistingFileWithTheLongestNameIsReplaced) {
    const QString& extension = GetParam().extension;
    // 255 bytes: one-byte letters, then two-byte ones (and one letter where one is left).
    const qsizetype room = 255 - extension.size();
    const QString names[] = {
        QString(room, u'n') + extension,
        QString(room / 2, u'\u00E9') + QString(room % 2, u'x') + extension,
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(QFile::encodeName(name).size(), 255);
        const QString path = folder.write(name, "old");
        EXPECT_EQ(save(path), QString());
        EXPECT_EQ(GetParam().rows(path), QStringList({u"Results"_s, u"new"_s}));
        EXPECT_EQ(Entries(folder.path()), QStringList{name});
        QFile::remove(path);
    }
}

// Links that lead round are refused with the system's reason and stay links.
TEST_P(ExportTarget, ALinkInALoopIsRefusedAndStaysALink) {
    const QString first = folder.filePath(u"first"_s);
    const QString second = folder.filePath(u"second"_s);
    const QString self = folder.filePath(u"self"_s);
    ASSERT_TRUE(QFile::link(second, first));
    ASSERT_TRUE(QFile::link(first, second));
    ASSERT_EQ(::symlink("self", QFile::encodeName(self).constData()), 0);
    for (const QString& path : {first, self}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(save(path),
                  u"Cannot create the file "_s + path + u": Too many levels of symbolic links"_s);
    }
    EXPECT_EQ(QFileInfo(first).symLinkTarget(), second);
    EXPECT_EQ(QFileInfo(second).symLinkTarget(), first);
    EXPECT_TRUE(S_ISLNK(StatusOf(self).st_mode));
    EXPECT_EQ(Entries(folder.path()), QStringList({u"first"_s, u"second"_s, u"self"_s}));
}

// A link to nothing yet has the file it names created; a relative link is read from its own
// folder. Either way the link stays.
TEST_P(ExportTarget, ALinkToANewFileCreatesItAndStaysALink) {
    ASSERT_TRUE(QDir(folder.path()).mkpath(u"sub"_s));
    const QString link = folder.filePath(u"sub/link"_s);
    const QString made = u"made"_s + GetParam().extension;
    ASSERT_EQ(::symlink(QFile::encodeName(made).constData(), QFile::encodeName(link).constData()),
              0);
    EXPECT_EQ(save(link), QString());
    EXPECT_TRUE(S_ISLNK(StatusOf(link).st_mode));
    EXPECT_EQ(GetParam().rows(folder.filePath(u"sub/"_s + made)),
              QStringList({u"Results"_s, u"new"_s}));
    EXPECT_EQ(Entries(folder.filePath(u"sub"_s)), QStringList({u"link"_s, made}));
}

TEST_P(ExportTarget, AReadOnlyTargetIsRefusedAndKept) {
    const QString path = folder.write(u"kept.txt"_s, "old");
    SetMode(path, 0444);
    EXPECT_EQ(save(path), u"Cannot create the file "_s + path + u": Permission denied"_s);
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(StatusOf(path).st_mode & 07777, 0444u);
    EXPECT_EQ(Entries(folder.path()), QStringList{u"kept.txt"_s});
}

INSTANTIATE_TEST_SUITE_P(Results, ExportTarget, ::testing::ValuesIn(kExports),
                         [](const ::testing::TestParamInfo<Export>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tallowin
