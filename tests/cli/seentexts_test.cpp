#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cli/seentexts.h"

namespace tallowin::testing {
namespace {

QByteArrayView ViewOf(std::string_view text) {
    return QByteArrayView(text.data(), qsizetype(text.size()));
}

// The store gives back each text whole, in order, with its hash, whether it lies in one chunk,
// crosses chunk ends or spans several, and its length takes one byte or more; a text is held
// only by its own bytes, not by a longer or shorter one that shares them.
TEST(ChunkedTexts, KeepsEveryTextWholeAcrossChunkEnds) {
    for (const int chunkShift : {6, 12, SeenTexts::kChunkShift}) {
        ChunkedTexts store(chunkShift);
        std::vector<std::string> texts;
        std::vector<std::uint64_t> places;
        for (const std::size_t length : {0, 1, 127, 128, 0, 300, 16383, 16384, 5000, 63, 64, 65}) {
            std::string text(length, 'a');
            for (std::size_t i = 0; i < length; ++i) {
                text[i] = char('a' + (i * 7 + length) % 26);
            }
            places.push_back(store.append(ViewOf(text), HashBytes(text.data(), text.size())));
            texts.push_back(std::move(text));
        }
        std::size_t visited = 0;
        store.forEach([&](std::uint64_t place, std::uint64_t hash) {
            ASSERT_LT(visited, texts.size());
            EXPECT_EQ(place, places[visited]) << chunkShift;
            EXPECT_EQ(hash, HashBytes(texts[visited].data(), texts[visited].size()))
                << chunkShift << ", text " << visited;
            ++visited;
        });
        EXPECT_EQ(visited, texts.size());
        for (std::size_t k = 0; k < texts.size(); ++k) {
            const std::string& text = texts[k];
            SCOPED_TRACE(::testing::Message() << chunkShift << ", " << text.size() << " bytes");
            EXPECT_TRUE(store.holds(places[k], ViewOf(text)));
            EXPECT_FALSE(store.holds(places[k], ViewOf(text + 'a')));
            if (!text.empty()) {
                EXPECT_FALSE(store.holds(places[k], ViewOf(text.substr(1))));
                EXPECT_FALSE(store.holds(places[k], ViewOf(text.substr(0, text.size() - 1))));
                std::string last = text;
                last.back() = '!';
                EXPECT_FALSE(store.holds(places[k], ViewOf(last)));
            }
        }
    }
}

struct RandomCase {
    const char* name;
    int chunkShift;
    int inserts;
    int poolSize;  // texts are drawn from this many, so about half the inserts repeat one
    std::size_t longest;
    int clearAfter;  // inserts before the set is cleared once; 0: never
};

void PrintTo(const RandomCase& c, std::ostream* out) {
    *out << c.name;
}

class SeenTextsAgainstAPlainSet : public ::testing::TestWithParam<RandomCase> {};

// Every answer, across growths, chunk ends and a clear, is the answer of a plain set of strings.
TEST_P(SeenTextsAgainstAPlainSet, AnswersAsThePlainSetDoes) {
    const RandomCase& c = GetParam();
    std::mt19937_64 random(20241214);
    std::vector<std::string> pool(std::size_t(c.poolSize));
    for (std::string& text : pool) {
        // Short lengths are most common; every byte value appears, NUL included.
        std::size_t length = random() % (c.longest + 1);
        if (random() % 2 == 0) {
            length %= 16;
        }
        text.resize(length);
        for (char& byte : text) {
            byte = char(random() % 256);
        }
    }
    SeenTexts seen(c.chunkShift);
    std::unordered_set<std::string> reference;
    for (int i = 0; i < c.inserts; ++i) {
        if (i == c.clearAfter && i > 0) {
            seen.clear();
            reference.clear();
        }
        const std::string& text = pool[random() % pool.size()];
        const bool expected = reference.insert(text).second;
        ASSERT_EQ(seen.insert(ViewOf(text)), expected)
            << "insert " << i << ", " << text.size() << " bytes";
    }
    EXPECT_EQ(seen.size(), reference.size());
    for (const std::string& text : reference) {
        ASSERT_FALSE(seen.insert(ViewOf(text))) << text.size() << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SeenTextsAgainstAPlainSet,
    ::testing::Values(
        // Many growths of the table with texts of a few bytes (and empty ones).
        RandomCase{"ShortTexts", SeenTexts::kChunkShift, 400000, 200000, 12, 0},
        // Texts and their lengths cross the ends of 256-byte chunks, some span several, and
        // the table is rebuilt from them many times.
        RandomCase{"AcrossSmallChunks", 8, 20000, 10000, 700, 0},
        // Lengths around 128 and 16384, where a length takes one more byte.
        RandomCase{"LongerThanAChunk", 12, 6000, 3000, 20000, 0},
        RandomCase{"ClearedHalfway", 10, 40000, 20000, 300, 20000}),
    [](const auto& info) { return std::string(info.param.name); });

// Texts longer than the real chunks: found again whole after the table was rebuilt many times,
// and a copy that differs in one byte of any chunk is another text.
TEST(SeenTexts, TextsLongerThanAChunkStayWhole) {
    const std::size_t chunk = std::size_t(1) << SeenTexts::kChunkShift;
    std::string twoChunks(2 * chunk + 17, 'a');
    for (std::size_t i = 0; i < twoChunks.size(); i += 4093) {
        twoChunks[i] = char('b' + i % 20);
    }
    const std::string exactlyOne(chunk, 'c');
    SeenTexts seen;
    EXPECT_TRUE(seen.insert("short"));
    EXPECT_TRUE(seen.insert(ViewOf(twoChunks)));
    EXPECT_TRUE(seen.insert(ViewOf(exactlyOne)));
    for (int i = 0; i < 5000; ++i) {
        ASSERT_TRUE(seen.insert(QByteArray::number(i)));
    }
    EXPECT_FALSE(seen.insert(ViewOf(twoChunks)));
    EXPECT_FALSE(seen.insert(ViewOf(exactlyOne)));
    EXPECT_FALSE(seen.insert("short"));
    for (const std::size_t at :
         {std::size_t(0), chunk - 1, chunk, chunk + 5, twoChunks.size() - 1}) {
        std::string changed = twoChunks;
        changed[at] = 'z';
        EXPECT_TRUE(seen.insert(ViewOf(changed))) << "changed at " << at;
    }
    EXPECT_TRUE(seen.insert(ViewOf(std::string_view(twoChunks).substr(0, twoChunks.size() - 1))));
    EXPECT_EQ(seen.size(), 5000u + 3 + 6);
}

// Distinct texts that begin with `prefix` and whose hashes agree in the bits a slot keeps and
// in the home slot of the first table, so each is compared with the other's text before it is
// taken as new.
std::vector<std::pair<std::string, std::string>> TextsWhoseSlotsLookAlike(
    std::size_t wanted, const std::string& prefix) {
    std::unordered_map<std::uint64_t, std::string> byKey;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::uint64_t i = 0; pairs.size() < wanted; ++i) {
        std::string text = prefix + std::to_string(i);
        const std::uint64_t hash = HashBytes(text.data(), text.size());
        const std::uint64_t key = (hash >> 40) << 10 | (hash & 1023);
        const auto [found, added] = byKey.emplace(key, text);
        if (!added) {
            pairs.emplace_back(found->second, std::move(text));
        }
    }
    return pairs;
}

struct LookAlikeCase {
    const char* name;
    int chunkShift;
    std::size_t prefixBytes;  // the bytes the two texts of a pair share at their start
};

void PrintTo(const LookAlikeCase& c, std::ostream* out) {
    *out << c.name;
}

class SeenTextsLookAlikes : public ::testing::TestWithParam<LookAlikeCase> {};

TEST_P(SeenTextsLookAlikes, AreToldApartByTheirBytes) {
    const auto pairs = TextsWhoseSlotsLookAlike(6, std::string(GetParam().prefixBytes, 'p'));
    SeenTexts seen(GetParam().chunkShift);
    for (const auto& [first, second] : pairs) {
        EXPECT_TRUE(seen.insert(ViewOf(first))) << first;
        EXPECT_TRUE(seen.insert(ViewOf(second))) << second;
        EXPECT_FALSE(seen.insert(ViewOf(second))) << second;
    }
    // Grown many times over, they are still told apart.
    for (int i = 0; i < 100000; ++i) {
        ASSERT_TRUE(seen.insert(QByteArray::number(i)));
    }
    for (const auto& [first, second] : pairs) {
        EXPECT_FALSE(seen.insert(ViewOf(first))) << first;
        EXPECT_FALSE(seen.insert(ViewOf(second))) << second;
    }
    EXPECT_EQ(seen.size(), 100000u + 2 * pairs.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SeenTextsLookAlikes,
    ::testing::Values(LookAlikeCase{"Short", SeenTexts::kChunkShift, 5},
                      // The texts cross chunk ends and differ only in a later chunk.
                      LookAlikeCase{"SameFirstChunks", 6, 300}),
    [](const auto& info) { return std::string(info.param.name); });

// The memory the set holds for a million short distinct texts: their bytes, one length byte
// each, at most 20 bytes of table each, and the unused rest of the last chunk. (It held 48 MiB
// for these, 50 bytes a text, with 16-byte slots and 4-byte lengths.)
TEST(SeenTexts, HoldsLittleMoreThanTheTextsOfShortOnes) {
    constexpr int kTexts = 1000000;
    SeenTexts seen;
    std::size_t textBytes = 0;
    for (int i = 0; i < kTexts; ++i) {
        const QByteArray text = QByteArray::number(i);
        textBytes += std::size_t(text.size());
        ASSERT_TRUE(seen.insert(text));
    }
    const std::size_t chunk = std::size_t(1) << SeenTexts::kChunkShift;
    EXPECT_LE(seen.bytesHeld(), textBytes + kTexts * (1 + 20) + chunk);
    seen.clear();
    EXPECT_EQ(seen.size(), 0u);
    EXPECT_LE(seen.bytesHeld(), std::size_t(64) << 10);
    EXPECT_TRUE(seen.insert("0"));
}

}  // namespace
}  // namespace tallowin::testing
