/*
 * Tests TextIndex, a hash index from texts to rows that stores no texts itself and reads them back
 * through a callback from row to text. A random run of inserts and erases is compared step by step
 * with a std::set, using a hash cut to 8 values so that many texts collide. Separate checks show
 * that HashBytes depends on every unit and on the length.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <random>
#include <set>

#include "core/textindex.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

// The hash of a text's UTF-16 units, as the index is given hashes.
std::uint64_t HashText(QStringView text) {
    // The hash covers the UTF-16 units as bytes, two per unit.
    return HashBytes(text.utf16(), std::size_t(text.size()) * 2);
}

TEST(TextIndex, AgreesWithASetThroughInsertsAndErasesUnderHeavyCollisions) {
    QStringList rows;
    TextIndex index;
    std::set<QString> reference;
    const TextIndex::TextOfRow textOf = [&](qsizetype r) { return QStringView(rows[r]); };
    // A hash with only 8 values forces long probe runs and wrapped moves on erase.
    auto weakHash = [](QStringView text) { return HashText(text) & 7; };
    std::mt19937 random(7);
    for (int step = 0; step < 4000; ++step) {
        // Texts come from only 300 numbers, so repeats and erases of present texts happen often.
        const QString text = QString::number(random() % 300);
        if (random() % 3 != 0) {
            rows.append(text);
            // The row is appended even when insert refuses the text as already present, as the
            // set's insert result shows.
            const bool recorded = index.insert(text, weakHash(text), rows.size() - 1, textOf);
            EXPECT_EQ(recorded, reference.insert(text).second) << text.toStdString();
        } else {
            // find gives -1 for an absent text, so only present texts are erased.
            const qsizetype row = index.find(text, weakHash(text), textOf);
            if (row >= 0) {
                index.erase(text, weakHash(text), row, textOf);
                reference.erase(text);
            }
        }
        ASSERT_EQ(index.size(), qsizetype(reference.size()));
    }
    // The final sweep checks all 300 possible texts, both present and absent.
    for (int n = 0; n < 300; ++n) {
        const QString text = QString::number(n);
        EXPECT_EQ(index.find(text, weakHash(text), textOf) >= 0, reference.count(text) == 1) << n;
    }
}

TEST(HashText, DependsOnEveryUnitAndTheLength) {
    EXPECT_NE(HashText(u"abc"_s), HashText(u"abd"_s));
    // The empty text and a single NUL unit differ only in length, so the hash must include the
    // length.
    EXPECT_NE(HashText(u""_s), HashText(QString(1, QChar(0))));
    EXPECT_NE(HashText(u"0123456789abcdefX"_s), HashText(u"0123456789abcdefY"_s));
    EXPECT_EQ(HashText(u"same text"_s), HashText(QString(u"same text"_s)));
}

}  // namespace
}  // namespace tallowin
