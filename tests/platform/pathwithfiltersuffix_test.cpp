/*
 * PathWithFilterSuffix adds the extension of a save dialog's filter to the chosen path. It does so
 * only when the filter names exactly one extension and the file name has none.
 */
#include <gtest/gtest.h>

#include "platform/dialogs.h"
#include "support/qtprinters.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

TEST(PathWithFilterSuffix, AddsTheFiltersOneExtensionToANameWithoutOne) {
    struct Case {
        const char* name;
        QString path;
        QString filter;
        QString expected;
    };
    const QString text = u"Text Files (*.txt)"_s;
    // A final dot or a leading dot counts as the name having an extension, while a dot in a folder
    // name does not. The filters "*" and "*.*", several extensions and an empty filter add
    // nothing, and an empty path or a path ending in "/" comes back unchanged.
    const Case cases[] = {
        {"a bare name", u"/home/u/results"_s, text, u"/home/u/results.txt"_s},
        {"a workbook", u"/home/u/book"_s, u"Excel Workbook (*.xlsx)"_s, u"/home/u/book.xlsx"_s},
        {"an extension of its own", u"/home/u/results.csv"_s, text, u"/home/u/results.csv"_s},
        {"the filter's own extension", u"/home/u/results.txt"_s, text, u"/home/u/results.txt"_s},
        {"a final dot", u"/home/u/results."_s, text, u"/home/u/results."_s},
        {"a hidden file", u"/home/u/.results"_s, text, u"/home/u/.results"_s},
        {"a dot in a folder only", u"/home/u.v/results"_s, text, u"/home/u.v/results.txt"_s},
        {"a name of blanks", u"/home/u/  "_s, text, u"/home/u/  .txt"_s},
        {"all files", u"/home/u/results"_s, u"All Files (*)"_s, u"/home/u/results"_s},
        {"all files with a dot", u"/home/u/results"_s, u"All Files (*.*)"_s, u"/home/u/results"_s},
        {"several extensions", u"/home/u/p"_s, u"Images (*.png *.jpg)"_s, u"/home/u/p"_s},
        {"no filter known", u"/home/u/results"_s, QString(), u"/home/u/results"_s},
        {"cancelled", QString(), text, QString()},
        {"a folder", u"/home/u/"_s, text, u"/home/u/"_s},
    };
    for (const Case& c : cases) {
        // The case's name goes into any failure message.
        EXPECT_EQ(PathWithFilterSuffix(c.path, c.filter), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace tallowin
