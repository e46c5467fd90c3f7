/*
 * Runs the command-line tool's between and textset commands through CliCase tables and checks each
 * one with CheckCase. The between cases show which text is taken from the start marker up to the
 * end marker, and how case, repeated markers, line breaks and duplicates are handled. The textset
 * cases show lines printed once for each matching item, items given inline or read from a file,
 * and the order in which refusals are checked.
 */
#include <gtest/gtest.h>

#include "cli/cliprocess.h"

using namespace Qt::StringLiterals;

namespace tallowin::testing {
namespace {

class Between : public ::testing::TestWithParam<CliCase> {};

TEST_P(Between, PrintsExactly) {
    CheckCase(GetParam());
}

// This text has no newline, so the results come from within a single line.
const FixtureFile kRain = {u"rain.txt"_s, "The rain in spain falls mainly on the plain."};

INSTANTIATE_TEST_SUITE_P(
    Cli, Between,
    ::testing::Values(
        CliCase{
            "RainInSpain", {kRain}, {u"between"_s, u"p"_s, u"n"_s, u"rain.txt"_s}, "pai\nplai\n"},
        CliCase{"Brackets",
                {{u"1.txt"_s, "a[b]e[d]"}, {u"2.txt"_s, "[a][b"}, {u"3.txt"_s, "a]b[e]"}},
                {u"between"_s, u"--source"_s, u"["_s, u"]"_s, u"1.txt"_s, u"2.txt"_s, u"3.txt"_s},
                "1.txt\t[b\n1.txt\t[d\n2.txt\t[a\n3.txt\t[e\n"},
        CliCase{"FromTheFirstX",
                {{u"x.txt"_s, "x1 x2 y"}},
                {u"between"_s, u"x"_s, u"y"_s, u"x.txt"_s},
                "x1 x2 \n"},
        CliCase{"StartIgnoresCaseEndKeepsIt",
                {{u"s.txt"_s, "start here END"}},
                {u"between"_s, u"START"_s, u"END"_s, u"s.txt"_s},
                "start here \n"},
        CliCase{"StartMatchedWithCase",
                {{u"s.txt"_s, "start here END START there END"}},
                {u"between"_s, u"--match-case"_s, u"START"_s, u"END"_s, u"s.txt"_s},
                "START there \n"},
        CliCase{"EndMatchedWithCase",
                {{u"s.txt"_s, "start here END"}},
                {u"between"_s, u"START"_s, u"end"_s, u"s.txt"_s},
                ""},
        CliCase{
            "SameMarkers", {{u"p.txt"_s, "a|b|c"}}, {u"between"_s, u"|"_s, u"|"_s, u"p.txt"_s}, ""},
        CliCase{"SameLetterMarkers",
                {{u"a.txt"_s, "xaxAz"}},
                {u"between"_s, u"A"_s, u"A"_s, u"a.txt"_s},
                "ax\n"},
        CliCase{"SpansLinesKeptApartByNul",
                {{u"m.txt"_s, "<b>one\r\ntwo</b> <b>three</b>"}},
                {u"between"_s, u"-0"_s, u"<b>"_s, u"</b>"_s, u"m.txt"_s},
                Bytes("<b>one\r\ntwo\0<b>three\0")},
        CliCase{"BlankMarker",
                {{u"w.txt"_s, "ab cd ef"}},
                {u"between"_s, u"c"_s, u" "_s, u"w.txt"_s},
                "cd\n"},
        CliCase{"DedupeAcrossFiles",
                {{u"1.txt"_s, "<x>(<x>)"}, {u"2.txt"_s, "<x>"}},
                {u"between"_s, u"--dedupe"_s, u"<"_s, u">"_s, u"1.txt"_s, u"2.txt"_s},
                "<x\n"},
        CliCase{"EmptyFileGivesNothing",
                {{u"e.txt"_s, ""}},
                {u"between"_s, u"a"_s, u"b"_s, u"e.txt"_s},
                ""},
        CliCase{"EmptyMarkerRefusedBeforeTheFileList",
                {},
                {u"between"_s, u"x"_s, u""_s, u"--save-xlsx"_s, u"o.xlsx"_s},
                {},
                "tallowin-cli: between: Fill out starting text (or character) and fill out "
                "ending text (or character).\n",
                2,
                {},
                {u"o.xlsx"_s}},
        CliCase{"NoFiles",
                {},
                {u"between"_s, u"x"_s, u"y"_s},
                {},
                "tallowin-cli: between: No files added.\n",
                2},
        CliCase{"UnreadableFileNamed",
                {kRain},
                {u"between"_s, u"p"_s, u"n"_s, u"gone.txt"_s, u"rain.txt"_s},
                "pai\nplai\n",
                "tallowin-cli: between: File not found: gone.txt\n",
                1}),
    CaseName());

class TextSets : public ::testing::TestWithParam<CliCase> {};

TEST_P(TextSets, PrintsExactly) {
    CheckCase(GetParam());
}

// The lines are "Enlightening misery.", "I, lost, was passing by", "  width" and an empty line,
// each ending in CRLF.
const FixtureFile kVerse = {u"v.txt"_s,
                            "Enlightening misery.\r\nI, lost, was passing by\r\n  width\r\n\r\n"};

INSTANTIATE_TEST_SUITE_P(
    Cli, TextSets,
    ::testing::Values(
        CliCase{"OncePerMatchingItem",
                {kVerse},
                {u"textset"_s, u"--item"_s, u"i"_s, u"--item"_s, u"width"_s, u"--item=misery"_s,
                 u"v.txt"_s},
                "Enlightening misery.\nEnlightening misery.\nI, lost, was passing by\n"
                "  width\n  width\n"},
        CliCase{"ItemsWithCaseAsWholeWords",
                {kVerse},
                {u"textset"_s, u"-s"_s, u"-w"_s, u"--item"_s, u"I"_s, u"--item"_s, u"width"_s,
                 u"--item"_s, u"Misery"_s, u"v.txt"_s},
                "I, lost, was passing by\n  width\n"},
        CliCase{"Dedupe",
                {kVerse},
                {u"textset"_s, u"--dedupe"_s, u"--item"_s, u"i"_s, u"--item"_s, u"misery"_s,
                 u"v.txt"_s},
                "Enlightening misery.\nI, lost, was passing by\n  width\n"},
        CliCase{"CaseIgnoredBlanksCount",
                {kVerse},
                {u"textset"_s, u"--item"_s, u"Lost"_s, u"--item"_s, u"lost "_s, u"v.txt"_s},
                "I, lost, was passing by\n"},
        CliCase{"SourceWithDedupeJudgesTheLine",
                {kVerse, {u"w.txt"_s, "  WIDTH\n  width\n"}},
                {u"textset"_s, u"--source"_s, u"--dedupe"_s, u"--item"_s, u"width"_s, u"v.txt"_s,
                 u"w.txt"_s},
                "v.txt\t  width\nw.txt\t  WIDTH\n"},
        CliCase{"ItemsFileNonBlankLinesUntrimmed",
                {kVerse, {u"items.txt"_s, "\xef\xbb\xbfmisery\r\n\r\n   \r\n wid\r\n"}},
                {u"textset"_s, u"--items-file"_s, u"items.txt"_s, u"v.txt"_s},
                "Enlightening misery.\n  width\n"},
        CliCase{"ItemsInCommandLineOrder",
                {kVerse, {u"items.txt"_s, "lost\n"}},
                {u"textset"_s, u"--source"_s, u"--item"_s, u"misery"_s, u"--items-file"_s,
                 u"items.txt"_s, u"--item"_s, u"was"_s, u"v.txt"_s},
                "v.txt\tEnlightening misery.\nv.txt\tI, lost, was passing by\n"
                "v.txt\tI, lost, was passing by\n"},
        CliCase{"EmptyItemAddsNothing",
                {kVerse},
                {u"textset"_s, u"--item"_s, u""_s, u"--item"_s, u"width"_s, u"v.txt"_s},
                "  width\n"},
        CliCase{
            "MissingItemsFileNamed",
            {kVerse},
            {u"textset"_s, u"--items-file"_s, u"none.txt"_s, u"--item"_s, u"width"_s, u"v.txt"_s},
            "  width\n",
            "tallowin-cli: textset: --items-file: File not found: none.txt\n",
            1},
        CliCase{"NoFilesComesBeforeNoItems",
                {},
                {u"textset"_s},
                {},
                "tallowin-cli: textset: No files added.\n",
                2},
        CliCase{"NoItemsRefused",
                {kVerse},
                {u"textset"_s, u"--item"_s, u""_s, u"v.txt"_s, u"--save-text"_s, u"o.txt"_s},
                {},
                "tallowin-cli: textset: Fill out combobox text to use to extract lines.\n",
                2,
                {},
                {u"o.txt"_s}},
        CliCase{"UnreadableFileNamed",
                {kVerse},
                {u"textset"_s, u"--item"_s, u"misery"_s, u"gone.txt"_s, u"v.txt"_s},
                "Enlightening misery.\n",
                "tallowin-cli: textset: File not found: gone.txt\n",
                1}),
    CaseName());

}  // namespace
}  // namespace tallowin::testing
