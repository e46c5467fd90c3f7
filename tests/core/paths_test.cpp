#include <gtest/gtest.h>

#include "core/paths.h"
#include "support/qtprinters.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

TEST(GetFilenameFromPath, TakesTheTextAfterTheLastSeparator) {
    EXPECT_EQ(GetFilenameFromPath(u"D:\\data\\a.csv"_s, PathStyle::Windows), u"a.csv"_s);
    EXPECT_EQ(GetFilenameFromPath(u"a.csv"_s, PathStyle::Windows), u"a.csv"_s);
    EXPECT_EQ(GetFilenameFromPath(u"D:\\data\\"_s, PathStyle::Windows), u""_s);
    EXPECT_EQ(GetFilenameFromPath(u"/data/sub/b.txt"_s, PathStyle::Posix), u"b.txt"_s);
    EXPECT_EQ(GetFilenameFromPath(u"/data/"_s, PathStyle::Posix), u""_s);
    EXPECT_EQ(GetFilenameFromPath(u"back\\slash.csv"_s, PathStyle::Posix), u"back\\slash.csv"_s);
}

}  // namespace
}  // namespace tallowin
