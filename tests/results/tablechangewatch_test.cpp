#include "results/tablechangewatch.h"

#include <gtest/gtest.h>

#include "support/resulttable.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

// What an export reads as it goes (check marks) and what the window sets (widths) leave the
// watch quiet; rows appended before it began are the table it reads, rows appended later
// are a change.
TEST(TableChangeWatch, SeesAnotherTableButNotCheckMarksOrWidths) {
    RowList list;
    testing::FillList(list, {u"Results"_s}, {{u"a"_s}, {u"b"_s}});
    const TableChangeWatch watch(list);
    list.setChecked(0, false);
    list.changeChecks(RowList::CheckChange::Invert);
    list.setColumnWidth(0, 500);
    EXPECT_FALSE(watch.changed());

    list.appendRow(u"late"_s);
    EXPECT_TRUE(watch.changed());
    const TableChangeWatch later(list);
    EXPECT_FALSE(later.changed());
    list.setColumnCaption(0, u"Results"_s);
    EXPECT_TRUE(later.changed());
}

}  // namespace
}  // namespace tallowin
