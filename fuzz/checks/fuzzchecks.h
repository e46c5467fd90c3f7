#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One check per surface, each taking any bytes. A check aborts on a crash-worthy finding: a
// differential check that disagrees with its reference, or an invariant that does not hold.
// The libFuzzer entry points and the replay test of kept inputs call the same functions.
namespace tallowin::fuzz {

using Check = void (*)(const std::uint8_t* data, std::size_t size);

// The block reader's lines, for several block sizes, against decoding the whole file and
// splitting it into lines.
void CheckBlockReader(const std::uint8_t* data, std::size_t size);
// The byte search and the text sets on bytes against their decoded path, and both against a
// plain search of the folded texts.
void CheckByteSearch(const std::uint8_t* data, std::size_t size);
// An escaped literal as a regular expression against the literal search, with and without case
// and whole words, where the two case foldings agree; both in bytes and on decoded lines.
void CheckRegexSearch(const std::uint8_t* data, std::size_t size);
// The stretches between markers, whole and fed piece by piece, against a plain search.
void CheckBetweenMarkers(const std::uint8_t* data, std::size_t size);
// The line-number list: its pieces and their conversion against rounding the parsed number.
void CheckLineNumbers(const std::uint8_t* data, std::size_t size);
// The list-file parser against splitting into lines, and the loader against the parser.
void CheckFileList(const std::uint8_t* data, std::size_t size);
// The command-line parser: its answers are consistent, and a parsed run parses again the same
// from its canonical form.
void CheckCliOptions(const std::uint8_t* data, std::size_t size);
// Compressed files and archives read member by member: any block size reads them alike, each
// block holds whole lines, and the members an extension picks are those of the whole read.
void CheckArchive(const std::uint8_t* data, std::size_t size);
// Compressed streams with a bit flipped or cut short: every format's own checks find the
// damage, so no damaged stream is read as whole without a problem.
void CheckCompressedStream(const std::uint8_t* data, std::size_t size);
// Job files: a refusal names the file; a job taken is written and read back as itself, and
// reads the same from a moved folder.
void CheckJob(const std::uint8_t* data, std::size_t size);
// The workbook writer on any text: every part of the workbook is well-formed XML, and every
// cell (captions, source names, results) reads back as its text, or as the start of it that
// fits in a cell, counted as shortened.
void CheckWorkbook(const std::uint8_t* data, std::size_t size);

// CSV records read from blocks of any size give the same records, results, columns and
// problems as whole blocks, and every result holds the fields of its record.
void CheckCsvRecords(const std::uint8_t* data, std::size_t size);

struct Target {
    const char* name;  // the folder of its corpus and its regressions
    Check check;
};

// Every target, in the order the scripts run them.
const std::vector<Target>& Targets();

}  // namespace tallowin::fuzz
