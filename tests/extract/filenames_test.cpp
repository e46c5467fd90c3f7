#include <gtest/gtest.h>

#include "core/paths.h"
#include "extract/extractionrun.h"
#include "extract/linesbynumber.h"
#include "support/extractionfixture.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::ExtractionSetup;
using testing::ExtractionTest;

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

using FileNames = ExtractionTest;

// A file is read by its exact name, and the source column, the caption and the problems
// show the name as file content would be shown, never a lone surrogate. Each name gets a
// setup of its own, so each starts from an empty folder and table.
TEST_F(FileNames, AreReadExactlyAndShownWithTheFallback) {
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.name);
        ExtractionSetup setup;
        setup.described.showSourceFilename = true;
        setup.host.files.appendRow(setup.folder.writeNamed(c.bytes, "first\nsecond\n"));
        const QString shown = setup.folder.path() + u'/' + c.shown;

        ExtractionContext ctx = setup.context();
        ExtractAllLines(ctx, u"Form1.PushButton13_Click"_s);

        EXPECT_EQ(setup.host.rows(), (QStringList{shown + u"|first"_s, shown + u"|second"_s}));
        EXPECT_EQ(setup.host.progressTexts.value(0), u"Processing: "_s + c.shown);
        EXPECT_TRUE(setup.fake.errors.reports.empty());

        // The same walk serves every command; lines by number keep their results to the end
        // of the file.
        setup.host.results.clearRows();
        setup.host.results.clearColumns();
        setup.described.numbers = u"2"_s;
        ExtractionContext byNumber = setup.context();
        ExtractLinesByNumber(byNumber, u"Form1.PushButton14_Click"_s);
        EXPECT_EQ(setup.host.rows(), QStringList{shown + u"|second"_s});
    }
}

TEST_F(FileNames, AFileThatIsGoneIsReportedByItsShownName) {
    host.files.appendRow(PathFromNativeBytes(QFile::encodeName(folder.path()) + "/caf\xE9.csv"));

    ExtractionContext ctx = context();
    ExtractAllLines(ctx, u"Form1.PushButton13_Click"_s);

    ASSERT_EQ(fake.errors.reports.size(), 1u);
    EXPECT_TRUE(fake.errors.reports[0].description.endsWith(folder.path() + u"/caf\u00e9.csv"_s))
        << fake.errors.reports[0].description.toStdString();
}

}  // namespace
}  // namespace tallowin
