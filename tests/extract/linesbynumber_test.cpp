/*
 * Tests how a comma-separated list of line numbers is parsed, and the run that looks those lines
 * up in each input file. ConvertLineNumber turns one piece into a 32-bit number, or throws a
 * Failure whose text names the piece by its one-based position. LeadingNumericValue reads whatever
 * number opens a text, and SplitLineNumberList cuts the list at commas. The fixture feeds two
 * small files to ExtractLinesByNumber and records the results table's enabled state at each yield
 * and at each reported problem.
 */
#include "extract/linesbynumber.h"

#include <gtest/gtest.h>

#include "core/failure.h"
#include "support/extractionfixture.h"
#include "support/failingsink.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

// One piece of the list and the whole number it must convert to.
struct ConversionCase {
    QString piece;
    qint32 number;
};

class LineNumberConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(LineNumberConversion, GivesTheWholeNumber) {
    EXPECT_EQ(ConvertLineNumber(GetParam().piece, 0), GetParam().number)
        << GetParam().piece.toStdString();
}

// Fractions of exactly one half round to the even neighbour: "2.5" gives 2, "3.5" gives 4, "-2.5"
// gives -2 and "-3.5" gives -4, while "2.5000001" rounds up to 3. The same rule keeps
// "2147483646.5" at 2147483646 and "-2147483648.5" at the lowest 32-bit value. Blanks around the
// piece, a plus sign, leading zeros and a missing digit on either side of the point are all
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Pieces, LineNumberConversion,
    ::testing::Values(
        ConversionCase{u"1"_s, 1}, ConversionCase{u" 3 "_s, 3}, ConversionCase{u"\t4"_s, 4},
        ConversionCase{u"+7"_s, 7}, ConversionCase{u"-2"_s, -2}, ConversionCase{u"0"_s, 0},
        ConversionCase{u"007"_s, 7}, ConversionCase{u"2.5"_s, 2}, ConversionCase{u"3.5"_s, 4},
        ConversionCase{u"2.7"_s, 3}, ConversionCase{u"2.4999"_s, 2},
        ConversionCase{u"2.5000001"_s, 3}, ConversionCase{u"0.5"_s, 0}, ConversionCase{u"1.5"_s, 2},
        ConversionCase{u"-2.5"_s, -2}, ConversionCase{u"-3.5"_s, -4}, ConversionCase{u"2."_s, 2},
        ConversionCase{u".6"_s, 1}, ConversionCase{u"32768"_s, 32768},
        ConversionCase{u"40000"_s, 40000}, ConversionCase{u"2147483647"_s, 2147483647},
        ConversionCase{u"2147483646.5"_s, 2147483646},
        ConversionCase{u"-2147483648"_s, -2147483647 - 1},
        ConversionCase{u"-2147483648.5"_s, -2147483647 - 1},
        ConversionCase{u"0000000000002147483647"_s, 2147483647}));

// A piece that must be refused, the zero-based position passed with it and the exact message
// expected. The message counts pieces from one, so position 2 reads "Piece 3".
struct RefusedCase {
    QString piece;
    qsizetype position;
    QString description;
};

class LineNumberRefusal : public ::testing::TestWithParam<RefusedCase> {};

// If the call returns, the case fails; a Failure with any other text fails through the comparison.
TEST_P(LineNumberRefusal, FailsNamingThePiece) {
    try {
        ConvertLineNumber(GetParam().piece, GetParam().position);
        ADD_FAILURE() << "converted " << GetParam().piece.toStdString();
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.description(), GetParam().description);
    }
}

// Empty and all-blank pieces get the "is empty" message. Any other text that is not one plain
// decimal number gets "is not a number": a range, trailing letters, an exponent, a lone sign or
// point, blanks inside, or a digit outside ASCII. A number past the 32-bit range gets the range
// message. "2147483647.5" is refused because its half rounds to 2147483648, one past the top.
INSTANTIATE_TEST_SUITE_P(
    Pieces, LineNumberRefusal,
    ::testing::Values(
        RefusedCase{QString(), 1, u"Piece 2 of the line number list is empty."_s},
        RefusedCase{u"   "_s, 0, u"Piece 1 of the line number list is empty."_s},
        RefusedCase{u"1-3"_s, 0, u"Piece 1 of the line number list, \"1-3\", is not a number."_s},
        RefusedCase{u"5x"_s, 2, u"Piece 3 of the line number list, \"5x\", is not a number."_s},
        RefusedCase{u"1e3"_s, 0, u"Piece 1 of the line number list, \"1e3\", is not a number."_s},
        RefusedCase{u"."_s, 0, u"Piece 1 of the line number list, \".\", is not a number."_s},
        RefusedCase{u"-"_s, 0, u"Piece 1 of the line number list, \"-\", is not a number."_s},
        RefusedCase{u"1.2.3"_s, 0,
                    u"Piece 1 of the line number list, \"1.2.3\", is not a number."_s},
        RefusedCase{u"1 2"_s, 0, u"Piece 1 of the line number list, \"1 2\", is not a number."_s},
        RefusedCase{u"- 2"_s, 0, u"Piece 1 of the line number list, \"- 2\", is not a number."_s},
        RefusedCase{u"٣"_s, 0, u"Piece 1 of the line number list, \"٣\", is not a number."_s},
        RefusedCase{u"2147483648"_s, 0,
                    u"Piece 1 of the line number list, \"2147483648\", is outside the range "
                    u"-2147483648 to 2147483647."_s},
        RefusedCase{u"2147483647.5"_s, 0,
                    u"Piece 1 of the line number list, \"2147483647.5\", is outside the range "
                    u"-2147483648 to 2147483647."_s},
        RefusedCase{u"-2147483649"_s, 0,
                    u"Piece 1 of the line number list, \"-2147483649\", is outside the range "
                    u"-2147483648 to 2147483647."_s},
        RefusedCase{u" 99999999999999999999999 "_s, 0,
                    u"Piece 1 of the line number list, \" 99999999999999999999999 \", is "
                    u"outside the range -2147483648 to 2147483647."_s}));

struct LeadingValueCase {
    QString text;
    double value;
};

class LeadingNumericValueTest : public ::testing::TestWithParam<LeadingValueCase> {};

// Unlike ConvertLineNumber, LeadingNumericValue never refuses. It stops at the first character
// that cannot continue a number and gives 0 when no number opens the text.
TEST_P(LeadingNumericValueTest, ReadsTheNumberAtTheStart) {
    EXPECT_EQ(LeadingNumericValue(GetParam().text), GetParam().value)
        << GetParam().text.toStdString();
}

// Blanks inside the digits are skipped, so "1 2x" reads as 12, and a second point ends the number,
// so "1.2.3" reads as 1.2. A value past the 32-bit range, such as 99999999999, comes back whole as
// a double.
INSTANTIATE_TEST_SUITE_P(
    Texts, LeadingNumericValueTest,
    ::testing::Values(LeadingValueCase{u"1-3"_s, 1}, LeadingValueCase{u"5x"_s, 5},
                      LeadingValueCase{QString(), 0}, LeadingValueCase{u"x5"_s, 0},
                      LeadingValueCase{u"  12ab"_s, 12}, LeadingValueCase{u"2.5x"_s, 2.5},
                      LeadingValueCase{u"1.2.3"_s, 1.2}, LeadingValueCase{u"-3x"_s, -3},
                      LeadingValueCase{u"1 2x"_s, 12}, LeadingValueCase{u"."_s, 0},
                      LeadingValueCase{u"99999999999"_s, 99999999999.0}));

// Empty pieces are kept, including the one after a trailing comma, and blanks stay on the pieces
// for ConvertLineNumber to deal with.
TEST(LineNumberList, SplitsAtEveryCommaWithoutTrimming) {
    EXPECT_EQ(SplitLineNumberList(u"1"_s), QStringList{u"1"_s});
    EXPECT_EQ(SplitLineNumberList(u"1,,2"_s), (QStringList{u"1"_s, QString(), u"2"_s}));
    EXPECT_EQ(SplitLineNumberList(u" 1, 3 ,"_s), (QStringList{u" 1"_s, u" 3 "_s, QString()}));
}

// The results table is disabled for each lookup and enabled after it; the widget only
// hears of it when the window can show it: at a yield or in an error message.
class LinesByNumberTable : public testing::ExtractionTest {
protected:
    // a.csv has three lines and b.csv two, so a number can lie past the end of one file but not
    // the other.
    void SetUp() override {
        addFile(u"a.csv"_s, "one\r\ntwo\r\nthree\r\n");
        addFile(u"b.csv"_s, "uno\r\ndos\r\n");
    }

    // The list is set before each run.
    ExtractionContext contextFor(const QString& numbers) {
        described.numbers = numbers;
        return context();
    }
};

// With "2,1,3", a.csv gives its lines in the list's order, and b.csv, which has no third line,
// gives only two. The eight yields expected are one per file plus one per number per file: 2 + 2 *
// 3. Since nothing failed, the widget was never told of a state change. Afterwards the busy flag,
// the busy pointer and the progress text are back where they started.
TEST_F(LinesByNumberTable, IsEnabledAtEveryYieldAndAfterTheRun) {
    std::vector<bool> atYields;
    fake.events.onYield = [&](int) { atYields.push_back(host.resultTableEnabled); };

    ExtractionContext ctx = contextFor(u"2,1,3"_s);
    ExtractLinesByNumber(ctx, u"Form1.PushButton7_Click"_s);

    EXPECT_EQ(host.rows(), (QStringList{u"two"_s, u"one"_s, u"three"_s, u"dos"_s, u"uno"_s}));
    EXPECT_EQ(atYields, std::vector<bool>(2 + 2 * 3, true));  // per file, per number
    EXPECT_TRUE(host.enabledCalls.empty());
    EXPECT_TRUE(host.resultTableEnabled);
    EXPECT_FALSE(busy);
    EXPECT_FALSE(host.busyPointer);
    EXPECT_EQ(host.progressTexts.back(), u"Progress Bar"_s);
}

// FailingSink refuses the first result, "one" from a.csv. The lookup reports it once with the
// command's location, and the run goes on to add the remaining lines. The widget is disabled only
// around the report, hence the recorded calls false, then true.
TEST_F(LinesByNumberTable, IsDisabledWhileALookupFailureIsShown) {
    testing::FailingSink sink({1});  // the first result cannot be added
    std::vector<bool> states;
    sink.onProblem = [&] { states.push_back(host.resultTableEnabled); };
    described.numbers = u"1,2"_s;
    ExtractionContext withSink = context(&sink);

    ExtractLinesByNumber(withSink, u"Form1.PushButton7_Click"_s);

    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(sink.reports[0].line, 128);
    EXPECT_EQ(sink.reports[0].location, u"Form1.PushButton7_Click"_s);
    EXPECT_EQ(states, std::vector<bool>{false});
    EXPECT_EQ(host.enabledCalls, (std::vector<bool>{false, true}));
    EXPECT_TRUE(host.resultTableEnabled);
    EXPECT_EQ(sink.texts, (QStringList{u"two"_s, u"uno"_s, u"dos"_s}));
}

}  // namespace
}  // namespace tallowin
