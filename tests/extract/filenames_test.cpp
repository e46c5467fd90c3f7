#include <gtest/gtest.h>

#include "core/paths.h"
#include "extract/extractionrun.h"
#include "extract/linesbynumber.h"
#include "support/fakehost.h"
#include "support/fakes.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::FakeHost;
using testing::FakePlatform;
using testing::TempFolder;

struct NameCase {
    const char* name;
    QByteArray bytes;
    QString shown;
};

const NameCase kNames[] = {
    {"plain", "plain.csv", u"plain.csv"_s},
    {"Latin-1 bytes", "caf\xE9.csv", u"caf\u00e9.csv"_s},
    {"a Windows-1252 byte", "\x80uro.csv", u"\u20acuro.csv"_s},
    {"a question mark", "what?.csv", u"what?.csv"_s},
    {"a tab", "tab\there.csv", u"tab\there.csv"_s},
    {"a line end", "line\nend.csv", u"line\nend.csv"_s},
};

// A file is read by its exact name, and the source column, the caption and the problems
// show the name as file content would be shown, never a lone surrogate.
TEST(FileNames, AreReadExactlyAndShownWithTheFallback) {
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        FakePlatform fake;
        FakeHost host;
        bool isBusy = false;
        host.showSource = true;
        host.files.appendRow(folder.writeNamed(c.bytes, "first\nsecond\n"));
        const QString shown = folder.path() + u'/' + c.shown;

        ExtractionContext context{host, fake.platform, isBusy};
        ExtractAllLines(context, u"Form1.PushButton13_Click"_s);

        EXPECT_EQ(host.rows(), (QStringList{shown + u"|first"_s, shown + u"|second"_s}));
        EXPECT_EQ(host.progressTexts.value(0), u"Processing: "_s + c.shown);
        EXPECT_TRUE(fake.errors.reports.empty());

        // The same walk serves every command; lines by number keep their results to the end
        // of the file.
        host.results.clearRows();
        host.results.clearColumns();
        ExtractLinesByNumber(context, u"Form1.PushButton14_Click"_s, u"2"_s);
        EXPECT_EQ(host.rows(), QStringList{shown + u"|second"_s});
    }
}

TEST(FileNames, AFileThatIsGoneIsReportedByItsShownName) {
    TempFolder folder;
    FakePlatform fake;
    FakeHost host;
    bool isBusy = false;
    host.files.appendRow(PathFromNativeBytes(QFile::encodeName(folder.path()) + "/caf\xE9.csv"));

    ExtractionContext context{host, fake.platform, isBusy};
    ExtractAllLines(context, u"Form1.PushButton13_Click"_s);

    ASSERT_EQ(fake.errors.reports.size(), 1u);
    EXPECT_TRUE(fake.errors.reports[0].description.endsWith(folder.path() + u"/caf\u00e9.csv"_s))
        << fake.errors.reports[0].description.toStdString();
}

}  // namespace
}  // namespace tallowin
