// The two-way search on its own: what a naive search finds, for every short pattern over two
// and three letters, and with about two comparisons a text unit at most, whatever the texts.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/twowaysearch.h"

namespace tallowin {
namespace {

qsizetype NaiveFind(const std::string& text, const std::string& pattern, qsizetype from) {
    for (qsizetype s = from; s + qsizetype(pattern.size()) <= qsizetype(text.size()); ++s) {
        if (text.compare(size_t(s), pattern.size(), pattern) == 0) {
            return s;
        }
    }
    return -1;
}

// Every pattern of up to 7 letters over {a, b} and over {a, b, c} (periodic, aperiodic, with
// critical points anywhere) in texts made of repeats of them with one letter changed.
TEST(TwoWaySearch, FindsWhatANaiveSearchFindsForEveryShortPattern) {
    std::mt19937 random(5);
    for (const int letters : {2, 3}) {
        for (int length = 1; length <= 7; ++length) {
            int count = 1;
            for (int k = 0; k < length; ++k) {
                count *= letters;
            }
            for (int code = 0; code < count; ++code) {
                std::string pattern;
                for (int k = 0, c = code; k < length; ++k, c /= letters) {
                    pattern += char('a' + c % letters);
                }
                const TwoWaySearch search(qsizetype(pattern.size()),
                                          [&](qsizetype k) { return pattern[size_t(k)]; });
                for (int trial = 0; trial < 6; ++trial) {
                    std::string text;
                    while (text.size() < 40) {
                        text += random() % 3 == 0 ? std::string(1, char('a' + random() % letters))
                                                  : pattern;
                    }
                    text[random() % text.size()] = char('a' + random() % letters);
                    const qsizetype from = qsizetype(random() % 5);
                    const qsizetype found = search.find(
                        [&](qsizetype k) { return pattern[size_t(k)]; },
                        [&](qsizetype j) { return text[size_t(j)]; }, from, qsizetype(text.size()));
                    ASSERT_EQ(found, NaiveFind(text, pattern, from))
                        << "pattern " << pattern << " text " << text << " from " << from;
                }
            }
        }
    }
}

// The whole point of it: no more than about two comparisons a text unit, whatever the texts.
TEST(TwoWaySearch, ComparesAboutTwiceTheTextAtMost) {
    const qsizetype textSize = 200'000;
    struct Case {
        const char* what;
        std::string pattern;
        char fill;
    };
    const Case cases[] = {
        {"a run and a different last letter", std::string(5000, 'a') + "b", 'a'},
        {"a different letter first", "b" + std::string(5000, 'a'), 'a'},
        {"a different letter near the end", std::string(5000, 'a') + "ba", 'a'},
        {"periodic", std::string(2500, 'a') + "b" + std::string(2500, 'a') + "b", 'a'},
    };
    for (const Case& c : cases) {
        const TwoWaySearch search(qsizetype(c.pattern.size()),
                                  [&](qsizetype k) { return c.pattern[size_t(k)]; });
        qsizetype reads = 0;
        const qsizetype found = search.find([&](qsizetype k) { return c.pattern[size_t(k)]; },
                                            [&](qsizetype) {
                                                ++reads;
                                                return c.fill;
                                            },
                                            0, textSize);
        EXPECT_EQ(found, -1) << c.what;
        EXPECT_LE(reads, 2 * textSize + qsizetype(c.pattern.size())) << c.what;
    }
}

}  // namespace
}  // namespace tallowin
