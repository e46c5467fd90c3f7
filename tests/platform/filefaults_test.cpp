/*
 * Runs ExtractAllLines over three listed CSV files with a FakeFileSystem installed that fails the
 * second file. It fails in one of three ways: a read error after some bytes, or an open refused
 * with ENOENT or with EACCES. Each case checks the rows the host received, that exactly one error
 * report names the file, that the busy flag is cleared at the end, and that no descriptor stays
 * open.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "extract/extractionrun.h"
#include "os/filesystem.h"
#include "support/fakefilesystem.h"
#include "support/fakehost.h"
#include "support/fakes.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::FakeFileSystem;
using testing::FakeHost;
using testing::FakePlatform;
using testing::TempFolder;

// A run over three files whose second fails as the file system makes it fail: the run goes
// on, keeps every line read before the failure and the third file's lines, and reports one
// problem naming the file.
TEST(FileFaultsDuringARun, TheRunKeepsWhatWasReadAndReportsTheFileOnce) {
    struct Case {
        const char* name;
        void (*inject)(FakeFileSystem&, const QString& path);
        QString description;  // before the file's path
        QStringList rows;
    };
    // The read fails after 7 bytes of "b1\nb2\nb3\nb4\n", that is "b1\nb2\nb": b1 and b2 are whole
    // lines and kept, and the partial "b" never becomes a row.
    const Case cases[] = {
        {"read error in the middle",
         [](FakeFileSystem& f, const QString& p) { f.failReadAfter(p, 7, EIO); },
         u"Input/output error: "_s,
         {u"a1"_s, u"a2"_s, u"b1"_s, u"b2"_s, u"c1"_s}},
        {"vanished since it was listed",
         [](FakeFileSystem& f, const QString& p) { f.refuseOpen(p, ENOENT); },
         u"File not found: "_s,
         {u"a1"_s, u"a2"_s, u"c1"_s}},
        {"refused",
         [](FakeFileSystem& f, const QString& p) { f.refuseOpen(p, EACCES); },
         u"Permission denied: "_s,
         {u"a1"_s, u"a2"_s, u"c1"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        FakePlatform fake;
        FakeHost host;
        bool isBusy = false;
        host.files.appendRow(folder.write(u"a.csv"_s, "a1\na2\n"));
        const QString second = folder.write(u"b.csv"_s, "b1\nb2\nb3\nb4\n");
        host.files.appendRow(second);
        host.files.appendRow(folder.write(u"c.csv"_s, "c1\n"));
        FakeFileSystem files;
        // Only the second file's path is made to fail; the first and third read normally.
        c.inject(files, second);
        {
            // The override ends with this scope, so every check below runs with the previous file
            // system back in place.
            const FileSystemOverride installed(files);
            const LiveRun run{RunDescription{}};
            ExtractionContext context{host, fake.platform, run};
            context.busy = &isBusy;
            ExtractAllLines(context, u"Form1.PushButton13_Click"_s);
        }
        EXPECT_EQ(host.rows(), c.rows);
        ASSERT_EQ(fake.errors.reports.size(), 1u);
        // The system's description, then the failing file's path.
        EXPECT_EQ(fake.errors.reports[0].description, c.description + second);
        EXPECT_FALSE(isBusy);
        // Zero even for the file whose read failed, so its descriptor was closed too.
        EXPECT_EQ(files.openCount(), 0);
    }
}

}  // namespace
}  // namespace tallowin
