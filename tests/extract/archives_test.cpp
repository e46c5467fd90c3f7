#include <gtest/gtest.h>

#include <functional>

#include "extract/betweenmarkers.h"
#include "extract/extractionrun.h"
#include "extract/linecommands.h"
#include "extract/linesbynumber.h"
#include "extract/textsets.h"
#include "support/archivefixtures.h"
#include "support/extractionfixture.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::ArchiveBytes;
using testing::CompressedBytes;
using testing::ExtractionSetup;
using testing::ExtractionTest;
using testing::ZipBytes;
using Kind = testing::ArchiveMember::Kind;

// Each command over a plain file, a compressed one and archives: every member is an input of
// its own, named archive/member, and a member that cannot be read is one problem.
class ArchiveInputs : public ExtractionTest {
protected:
    ArchiveInputs() {
        described.showSourceFilename = true;
        plain = addFile(u"plain.csv"_s, "apple,1\nSTART x\n");
        gz = addFile(
            u"u16.csv.gz"_s,
            CompressedBytes(
                QByteArray("\xFF\xFE", 2) +
                    QByteArray(reinterpret_cast<const char*>(u"apple \u00E9\r\nEND y\r\n"), 30),
                "gzip"));
        zip = addFile(u"2026.zip"_s,
                      ZipBytes({{"march/", "", Kind::Folder},
                                {"march/a.csv", "apple,2\nSTART a\nmiddle\nEND a\n", Kind::File},
                                {"secret.csv", "apple,secret\n", Kind::Encrypted},
                                {"empty.csv", "", Kind::File},
                                {"damaged.csv", "apple,damaged\n", Kind::Damaged},
                                {"b.csv", "pear\nEND b\napple,3\n", Kind::File}}));
        tgz = addFile(u"t.tar.gz"_s,
                      ArchiveBytes("tar", "gzip", {{"in/t.csv", "caf\xE9 apple\n", Kind::File}}));
    }

    QStringList problems() const {
        QStringList texts;
        for (const auto& report : fake.errors.reports) {
            texts.append(report.description);
        }
        return texts;
    }
    // The two problems of the zip, whatever the command.
    void expectZipProblems() const {
        const QStringList found = problems();
        ASSERT_EQ(found.size(), 2) << found.join(u'\n').toStdString();
        EXPECT_EQ(found[0], u"Cannot read member secret.csv of "_s + zip + u": it is encrypted"_s);
        EXPECT_TRUE(
            found[1].startsWith(u"Cannot read member damaged.csv of "_s + zip + u": damaged ("_s))
            << found[1].toStdString();
    }

    QString plain, gz, zip, tgz;
};

TEST_F(ArchiveInputs, ContainingNamesEachMemberAndCaptionsIt) {
    described.text = u"APPLE"_s;
    auto ctx = context();
    ExtractLinesContaining(ctx, u"Form1.PushButton2_Click"_s);
    EXPECT_EQ(host.rows(),
              (QStringList{plain + u"|apple,1"_s, gz + u"|apple \u00E9"_s,
                           zip + u"/march/a.csv|apple,2"_s, zip + u"/damaged.csv|apple,damaged"_s,
                           zip + u"/b.csv|apple,3"_s, tgz + u"/in/t.csv|caf\u00E9 apple"_s}));
    expectZipProblems();
    EXPECT_TRUE(host.progressTexts.contains(u"Processing: 2026.zip/march/a.csv"_s))
        << host.progressTexts.join(u", "_s).toStdString();
    EXPECT_TRUE(host.progressTexts.contains(u"Processing: t.tar.gz/in/t.csv"_s));
    EXPECT_TRUE(host.progressTexts.contains(u"Processing: u16.csv.gz"_s));
    EXPECT_FALSE(busy);
}

TEST_F(ArchiveInputs, AllLinesGiveAnEmptyMemberItsOneEmptyLine) {
    auto ctx = context();
    ExtractAllLines(ctx, u"Form1.PushButton13_Click"_s);
    EXPECT_TRUE(host.rows().contains(zip + u"/empty.csv|"_s));
    EXPECT_EQ(host.rows().size(), 2 + 2 + 4 + 1 + 1 + 3 + 1);
    expectZipProblems();
}

// Line numbers count from 1 in each member, not across the archive. The damaged member's
// first line is found before its end, where the damage shows, is read: it is kept, and no
// problem is told of a part the run did not need.
TEST_F(ArchiveInputs, NumbersCountInEachMember) {
    described.numbers = u"1"_s;
    auto ctx = context();
    ExtractLinesByNumber(ctx, u"Form1.PushButton7_Click"_s);
    EXPECT_EQ(host.rows(),
              (QStringList{plain + u"|apple,1"_s, gz + u"|apple \u00E9"_s,
                           zip + u"/march/a.csv|apple,2"_s, zip + u"/empty.csv|"_s,
                           zip + u"/damaged.csv|apple,damaged"_s, zip + u"/b.csv|pear"_s,
                           tgz + u"/in/t.csv|caf\u00E9 apple"_s}));
    EXPECT_TRUE(host.progressTexts.contains(u"Processing: 2026.zip/b.csv"_s));
    EXPECT_EQ(problems(),
              QStringList{u"Cannot read member secret.csv of "_s + zip + u": it is encrypted"_s});
}

// A start marker left open in one member does not run on into the next.
TEST_F(ArchiveInputs, BetweenMarkersStartsAnewInEachMember) {
    described.startMarker = u"START"_s;
    described.endMarker = u"END"_s;
    auto ctx = context();
    RunBetweenMarkers(ctx, u"Form2.Command1_Click"_s);
    EXPECT_EQ(host.rows(), (QStringList{zip + u"/march/a.csv|START a\nmiddle\n"_s}));
    expectZipProblems();
}

TEST_F(ArchiveInputs, TextSetsNameMembersInTheirCaption) {
    described.items = QStringList{u"apple"_s};
    auto ctx = context();
    RunTextSets(ctx, u"Form3.Command1_Click"_s);
    EXPECT_EQ(host.rows().size(), 6);
    EXPECT_TRUE(host.rows().contains(tgz + u"/in/t.csv|caf\u00E9 apple"_s));
    expectZipProblems();
}

// Stop while the reading thread passes over thousands of members that are not wanted: the
// run ends there instead of waiting for the archive's end.
TEST(ArchiveStop, StopEndsAnArchiveOfMembersPassedOver) {
    ExtractionSetup setup;
    std::vector<testing::ArchiveMember> members;
    for (int i = 0; i < 20000; ++i) {
        members.push_back({"m" + QByteArray::number(i) + ".txt", "x\n", Kind::File});
    }
    members.push_back({"last.csv", "found\n", Kind::File});
    testing::FakeHost& host = setup.host;
    testing::FakePlatform& fake = setup.fake;
    const QString path = setup.addFile(u"many.tar.gz"_s, ArchiveBytes("tar", "gzip", members));
    host.files.setMemberExtension(path, u"csv"_s);
    setup.addFile(u"after.csv"_s, "after\n");
    int waits = 0;
    fake.events.onWaitBriefly = [&] {
        if (++waits == 1) {
            fake.operations.requestStop();
        }
    };
    ExtractionContext ctx = setup.context();
    ExtractAllLines(ctx, u"Form1.PushButton13_Click"_s);
    EXPECT_GE(waits, 1);
    EXPECT_EQ(host.rows(), QStringList());

    // Unstopped, only the wanted member is read.
    fake.events.onWaitBriefly = nullptr;
    ExtractAllLines(ctx, u"Form1.PushButton13_Click"_s);
    EXPECT_EQ(host.rows(), (QStringList{u"found"_s, u"after"_s}));
}

}  // namespace
}  // namespace tallowin
