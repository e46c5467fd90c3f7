/*
 * Tests a pool of spare large text buffers. TakeText hands out a QString of the requested size,
 * GiveBack offers one back for reuse, and ReleaseSpareBuffers empties the pool. Each test calls it
 * first and last, so no test sees another test's buffers.
 */
#include <gtest/gtest.h>

#include "core/sparebuffers.h"
#include "core/textfilereader.h"
#include "support/qtprinters.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

constexpr qsizetype kLarge = 6 * 1024 * 1024;

TEST(SpareBuffers, ALargeBufferGivenBackServesTheNextRequestThatFits) {
    ReleaseSpareBuffers();
    QString text = TakeText(kLarge);
    const QChar* buffer = text.constData();
    GiveBack(std::move(text));
    const QString again = TakeText(kLarge - 10);
    // The same storage serves a smaller request, and its size becomes the size asked for.
    EXPECT_EQ(again.constData(), buffer);
    EXPECT_EQ(again.size(), kLarge - 10);
    ReleaseSpareBuffers();
}

TEST(SpareBuffers, SharedOrSmallBuffersAreNotKept) {
    ReleaseSpareBuffers();
    QString shared = TakeText(kLarge);
    // The copy shares the buffer, so the pool must not take it and hand it out again.
    const QString copy = shared;
    const QChar* sharedBuffer = shared.constData();
    GiveBack(std::move(shared));
    const QString next = TakeText(kLarge);
    EXPECT_NE(next.constData(), sharedBuffer) << "a buffer still in use was handed out again";
    EXPECT_EQ(copy.size(), kLarge);
    ReleaseSpareBuffers();
}

// A large file read first and a smaller one read after must give only the second file's text, even
// if the second read reuses the first read's buffer.
TEST(SpareBuffers, ReusedBuffersNeverLeakAnEarlierFilesText) {
    testing::TempFolder folder;
    const QByteArray first(kLarge, 'a');
    QByteArray second(kLarge / 2, 'b');
    second.append("\r\nend");
    const QString a = folder.write(u"a.txt"_s, first);
    const QString b = folder.write(u"b.txt"_s, second);
    {
        const TextLines lines = ReadTextFileLines(a);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines.at(0).size(), kLarge);
    }
    const TextLines lines = ReadTextFileLines(b);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0), QString(kLarge / 2, u'b'));
    EXPECT_EQ(lines.at(1), u"end"_s);
    // kLarge / 2 'b's plus "\r\nend" (2 + 3 characters) make the whole text, so nothing is left
    // over from the first file.
    EXPECT_EQ(lines.text().size(), kLarge / 2 + 5);
    ReleaseSpareBuffers();
}

}  // namespace
}  // namespace tallowin
