/*
 * Tests RowStore, which holds rows of one or two text cells, a check mark per row and an index of
 * result texts for duplicate checks. ExpectCell reads a cell back through every accessor and
 * compares each with the text that went in, and ExpectRows compares the whole store against a
 * vector of reference rows. The tests cover the round trip of texts, including lone surrogates,
 * duplicate checks made on the text whether it arrives as UTF-16 or UTF-8, shared source paths,
 * removals with repacking, texts larger than a chunk, and memory given back on clear.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <random>
#include <vector>

#include "core/rowstore.h"
#include "core/utf8text.h"
#include "support/qtprinters.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

// A single high-surrogate unit with no low half after it, which is a UTF-16 text that UTF-8 cannot
// carry.
QString LoneHigh() {
    return QString(QChar(0xD83D));
}

// Texts that take every kind of byte form: ASCII, two-, three- and four-byte UTF-8, NUL,
// and lone surrogates (which UTF-8 cannot hold).
const QStringList kTexts = {
    u""_s,
    u"plain ascii, 12"_s,
    u"Gr\u00FC\u00DFe \u00E9t\u00E9"_s,
    u"\u65E5\u672C\u8A9E\u306E\u884C"_s,
    u"\U0001F600 smile \U00010348"_s,
    QString(u"nul\0inside"_s),
    u"ends high "_s + LoneHigh(),
    QString(QChar(0xDC00)) + u" starts low"_s,
    LoneHigh() + LoneHigh() + u"x"_s + QString(QChar(0xDFFF)),
    u"\uFEFFstarts with U+FEFF"_s,  // a character here, not a byte-order mark
    u"\uFEFF\uFEFFtwice"_s,
};

// toUtf8 cannot carry an unpaired surrogate, so the round trip through TextOfUtf8 changes the text
// only when it holds one.
bool HasLoneSurrogate(const QString& text) {
    return TextOfUtf8(text.toUtf8()) != text;
}

// Every way out of the store gives the text that went in.
void ExpectCell(const RowStore& store, qsizetype row, int column, const QString& text) {
    EXPECT_EQ(store.cellText(row, column), text);
    EXPECT_EQ(store.cellLength(row, column), text.size());
    EXPECT_EQ(store.cellUtf8(row, column).toByteArray(), text.toUtf8());
    // The store's own lone-surrogate flag must agree with the round-trip test above for the same
    // text.
    EXPECT_EQ(store.cellHasLoneSurrogates(row, column), HasLoneSurrogate(text));
    // The buffer starts out filled so the check also shows that cellTextInto leaves none of the
    // old content in what it returns.
    QString buffer = u"left over from before"_s;
    EXPECT_EQ(store.cellTextInto(row, column, buffer).toString(), text);
}

TEST(RowStore, EveryTextComesBackAsItWentInWhicheverWayItWasAppended) {
    RowStore store;
    const QString path = u"/data/\u00E9t\u00E9/a.csv"_s;
    for (const QString& text : kTexts) {
        // The trace is the text in hex because the texts hold NUL and lone surrogates, which do
        // not print.
        SCOPED_TRACE(text.toUtf8().toHex().toStdString());
        ASSERT_TRUE(store.appendResult(text, nullptr, false));
        ExpectCell(store, store.size() - 1, 0, text);
        // A row appended without a path has one cell, and its second cell reads back as zero
        // bytes.
        EXPECT_EQ(store.cellUtf8(store.size() - 1, 1).size(), 0);
        // With a path, cell 0 holds the path and cell 1 holds the result, which resultText also
        // returns.
        ASSERT_TRUE(store.appendResult(text, &path, false));
        ExpectCell(store, store.size() - 1, 0, path);
        ExpectCell(store, store.size() - 1, 1, text);
        EXPECT_EQ(store.resultText(store.size() - 1), text);
        // The text as a source path, which rows share.
        ASSERT_TRUE(store.appendResult(u"r"_s, &text, false));
        ExpectCell(store, store.size() - 1, 0, text);
        // The UTF-8 append is tried only for texts that UTF-8 can hold whole.
        if (!HasLoneSurrogate(text)) {
            ASSERT_TRUE(store.appendResultUtf8(text.toUtf8(), &path, false));
            ExpectCell(store, store.size() - 1, 1, text);
            EXPECT_EQ(store.resultUtf8(store.size() - 1).toByteArray(), text.toUtf8());
        }
    }
}

TEST(RowStore, RandomUtf16TextsRoundTripIncludingLoneSurrogates) {
    std::mt19937 random(11);
    // The pool mixes ASCII, the last two-byte and first three-byte code points, both halves of
    // surrogate pairs, NUL and U+FFFF, so random strings form both valid pairs and lone halves.
    const char16_t pool[] = {u'a',   u'Z',   u' ',   0x00E9, 0x07FF, 0x0800, 0x4E2D, 0xFFFD,
                             0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xD83D, 0xDE00, 0x0000, 0xFFFF};
    RowStore store;
    QStringList texts;
    for (int n = 0; n < 2000; ++n) {
        QString text;
        // Lengths run from 0 to 23 units, so empty texts occur too.
        const int length = int(random() % 24);
        for (int k = 0; k < length; ++k) {
            text.append(QChar(pool[random() % std::size(pool)]));
        }
        texts.append(text);
        store.appendResult(text, nullptr, false);
    }
    for (qsizetype i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectCell(store, i, 0, texts[i]);
    }
}

TEST(RowStore, ATextIsADuplicateOfItselfGivenAsUtf16OrAsUtf8) {
    const QString path = u"/data/a.csv"_s;
    for (const QString& text : kTexts) {
        if (HasLoneSurrogate(text)) {
            continue;
        }
        SCOPED_TRACE(text.toUtf8().toHex().toStdString());
        // Both orders run, so a UTF-16 text must catch a UTF-8 duplicate and a UTF-8 text must
        // catch a UTF-16 one.
        for (bool utf8First : {false, true}) {
            RowStore store;
            auto append = [&](bool asUtf8, const QString* from) {
                return asUtf8 ? store.appendResultUtf8(text.toUtf8(), from, true)
                              : store.appendResult(text, from, true);
            };
            ASSERT_TRUE(append(utf8First, nullptr));
            // The same text in the other encoding is refused as a duplicate.
            EXPECT_FALSE(append(!utf8First, nullptr));
            EXPECT_FALSE(append(utf8First, &path)) << "duplicates are judged on the text";
            EXPECT_TRUE(store.containsResultText(text));
            EXPECT_TRUE(store.containsResultUtf8(text.toUtf8()));
            // A longer text that starts with a held one does not count as held.
            EXPECT_FALSE(store.containsResultText(text + u'.'));
            EXPECT_EQ(store.size(), 1);
        }
    }
}

TEST(RowStore, LoneSurrogatesAreTextsOfTheirOwnNotTheReplacementCharacter) {
    RowStore store;
    // A lone surrogate, U+FFFD and '?' are three distinct texts, so none of the next three appends
    // is refused, but the repeated lone surrogate is.
    ASSERT_TRUE(store.appendResult(u"a"_s + LoneHigh(), nullptr, true));
    EXPECT_TRUE(store.appendResult(u"a\uFFFD"_s, nullptr, true));
    EXPECT_TRUE(store.appendResult(u"a?"_s, nullptr, true));
    EXPECT_FALSE(store.appendResult(u"a"_s + LoneHigh(), nullptr, true));
    // These bytes are not valid UTF-8, and the text that QString::fromUtf8 makes of them differs
    // from the lone-surrogate text, so this append is not refused.
    EXPECT_TRUE(store.appendResultUtf8("a\xED\xA0\xBD", nullptr, true))
        << "invalid UTF-8 is read as QString::fromUtf8 reads it";
    EXPECT_EQ(store.cellText(3, 0), QString::fromUtf8("a\xED\xA0\xBD"));
}

TEST(RowStore, TheSourcePathIsKeptOnceForAllRowsOfAFile) {
    RowStore store;
    const QString a = u"/data/"_s + QString(300, u'a') + u"/\u00E9.csv"_s;
    const QString b = u"/data/"_s + QString(300, u'b') + u".csv"_s;
    // Rows switch file every 1000 rows: for i = 999, (999 / 1000) % 2 = 0 gives a, and for i =
    // 1000 it is 1, which gives b.
    constexpr int kRows = 100000;
    for (int i = 0; i < kRows; ++i) {
        // Back and forth between two files, each text pushed with its own copy of the path.
        const QString path = (i / 1000) % 2 == 0 ? a : QString(b.data(), b.size());
        store.appendResult(QString::number(i), &path, false);
    }
    // 100,000 copies of a path of over 300 characters would take more than 30 MB.
    EXPECT_LT(store.bytesHeld(), 5 * 1024 * 1024);
    for (int i : {0, 999, 1000, 54321, kRows - 1}) {
        SCOPED_TRACE(i);
        ExpectCell(store, i, 0, (i / 1000) % 2 == 0 ? a : b);
        ExpectCell(store, i, 1, QString::number(i));
    }
    // b is held as a source path but was never a result, so only containsText finds it.
    EXPECT_TRUE(store.containsText(b));
    EXPECT_FALSE(store.containsResultText(b));
}

// A reference row the store is compared with.
struct Row {
    // The text expected in cell 0: the path for two-cell rows, otherwise the result.
    QString first;
    // The result for two-cell rows, otherwise an empty string.
    QString second;
    // Whether the row has a second cell, compared with hasSubItem.
    bool twoCells;
    bool checked;
};

void ExpectRows(const RowStore& store, const std::vector<Row>& rows) {
    ASSERT_EQ(store.size(), qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(store.cellText(qsizetype(i), 0), rows[i].first);
        ASSERT_EQ(store.hasSubItem(qsizetype(i)), rows[i].twoCells);
        ASSERT_EQ(store.cellText(qsizetype(i), 1), rows[i].second);
        ASSERT_EQ(store.isChecked(qsizetype(i)), rows[i].checked);
    }
}

// The test checks each row's cells and check mark after removals, against a vector that has the
// same rows erased.
TEST(RowStore, RemovalsKeepTheOtherRowsTheirTextsAndCheckMarks) {
    std::mt19937 random(5);
    RowStore store;
    std::vector<Row> rows;
    const QString path = u"/data/b.csv"_s;
    // Long enough texts that the removals leave whole chunks unused and the store repacks.
    for (int i = 0; i < 30000; ++i) {
        // Each text ends in i % 200 two-byte characters, so a row takes up to about 400 bytes of
        // UTF-8.
        const QString text = u"row "_s + QString::number(i) + u' ' + QString(i % 200, u'\u00E9');
        // Every third row gets a path, and every row except those where i % 7 == 0 is checked.
        const bool two = i % 3 == 0;
        store.appendResult(text, two ? &path : nullptr, false);
        rows.push_back({two ? path : text, two ? text : QString(), two, i % 7 != 0});
        store.setChecked(i, i % 7 != 0);
    }
    // The ranges remove from the end, the first row, a large middle run and one row near the
    // start, with indices taken after the earlier removals.
    const std::pair<qsizetype, qsizetype> ranges[] = {{29990, 10}, {0, 1}, {100, 2500}, {7, 1}};
    for (const auto& [first, count] : ranges) {
        store.removeRange(first, count);
        rows.erase(rows.begin() + first, rows.begin() + first + count);
        // The store repacks after each removal, so each repack is checked before the next removal.
        store.releaseUnusedBytes();
        ExpectRows(store, rows);
    }
    const qsizetype heldBefore = store.bytesHeld();
    std::vector<qsizetype> positions;
    // About nine rows in ten are picked, in rising order.
    for (qsizetype i = 0; i < qsizetype(rows.size()); ++i) {
        if (random() % 10 != 0) {
            positions.push_back(i);
        }
    }
    store.removeRows(positions);
    // The reference erases from the back so the earlier positions stay valid.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        rows.erase(rows.begin() + *it);
    }
    store.releaseUnusedBytes();
    ExpectRows(store, rows);
    EXPECT_LT(store.bytesHeld(), heldBefore / 2) << "removing 90% of the rows gives memory back";
    // The index still finds the last row's result after most rows are gone.
    EXPECT_TRUE(
        store.containsResultText(rows.back().twoCells ? rows.back().second : rows.back().first));
}

TEST(RowStore, TextsLargerThanAChunkHaveTheirOwnAndTheirNeighboursStayIntact) {
    RowStore store;
    const QString huge = QString(3 * 1024 * 1024, u'x') + u"\u00E9\U0001F600 end"_s;
    // 200 * 1024 three-byte characters make about 600 KB of UTF-8.
    const QString large = QString(200 * 1024, u'\u4E2D');  // over an eighth of a chunk
    const QStringList texts = {u"before"_s, huge, u"between"_s, large, u"after"_s};
    for (const QString& text : texts) {
        store.appendResult(text, nullptr, false);
    }
    for (qsizetype i = 0; i < texts.size(); ++i) {
        ExpectCell(store, i, 0, texts[i]);
    }
    // The huge text is checked for a duplicate in its UTF-8 form, and the check still finds it.
    EXPECT_FALSE(store.appendResultUtf8(huge.toUtf8(), nullptr, true));
    const qsizetype heldBefore = store.bytesHeld();
    store.removeRange(1, 1);
    store.releaseUnusedBytes();
    EXPECT_EQ(store.cellText(0, 0), u"before"_s);
    EXPECT_EQ(store.cellText(2, 0), large);
    EXPECT_EQ(store.cellText(3, 0), u"after"_s);
    // Removing the 3-million-character row must lower the bytes held by at least 3 MiB.
    EXPECT_LE(store.bytesHeld(), heldBefore - 3 * 1024 * 1024)
        << "the huge text's chunk is given back";
}

// The second field of /proc/self/statm is the count of resident pages, taken here as 4096 bytes
// each; -1 means the file could not be read.
qsizetype ResidentBytes() {
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    return statm.readAll().split(' ').value(1).toLongLong() * 4096;
}

TEST(RowStore, ClearingGivesTheMemoryBackToTheSystem) {
    RowStore store;
    // One buffer for every text: no freed temporaries linger in the heap (or a sanitizer's
    // quarantine) to blur the figures.
    QByteArray line = QByteArray(90, 'r') + "\xC3\xA9" + QByteArray(8, '0');
    const qsizetype start = ResidentBytes();
    if (start < 0) {
        GTEST_SKIP() << "no /proc/self/statm";
    }
    for (int i = 0; i < 1000000; ++i) {
        // Each step writes digit i % 10 into one of the last eight bytes, chosen by i % 8, so the
        // line keeps changing while no new buffer is allocated.
        line[line.size() - 1 - i % 8] = char('0' + i % 10);
        store.appendResultUtf8(line, nullptr, false);
    }
    const qsizetype full = ResidentBytes();
    // One million lines of 90 + 2 + 8 = 100 bytes come to 100 MB.
    ASSERT_GT(full - start, 100 * 1000 * 1000) << "the rows take about 100 MB";
    store.clear();
    EXPECT_EQ(store.bytesHeld(), 0);
    // After clear, the resident size may stay above the start by at most a tenth of what the rows
    // added.
    qsizetype allowance = (full - start) / 10;
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer keeps the shadow bytes (one for every eight) of what was used.
    allowance += (full - start) / 8;
#endif
    EXPECT_LT(ResidentBytes() - start, allowance);
    // After clear the duplicate index works again: the second append of the same text is refused.
    store.appendResult(u"again"_s, nullptr, true);
    EXPECT_FALSE(store.appendResult(u"again"_s, nullptr, true));
    EXPECT_EQ(store.cellText(0, 0), u"again"_s);
    EXPECT_GT(store.indexBytes(), 0);
    store.clear();
    EXPECT_EQ(store.indexBytes(), 0);
}

}  // namespace
}  // namespace tallowin
