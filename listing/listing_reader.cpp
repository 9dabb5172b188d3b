#include "listing/listing_reader.h"

#include <filesystem>
#include <string>
#include <string_view>

#include "listing/line_layout.h"
#include "listing/run.h"
#include "listing/scanner.h"
#include "listing/text_file.h"

namespace {

// Shorter lines carry no source text (a line number alone, a page heading's tail).
constexpr std::size_t ShortestKeptLine = SourceTextStart;

enum class LineVerdict { Take, Drop, EndOfProgram };

// The reader compares on upper case and keeps every column where the listing put it, so
// only the end of the line is trimmed.
void UpperAndTrimEnd(std::string& line) {
  UpperAsciiInPlace(line);
  while (!line.empty() && static_cast<unsigned char>(line.back()) <= 32) line.pop_back();
}

// A form feed starts every page after the first; its heading, and any line that begins with
// a tab or another control byte, is no program line.
bool BeginsWithControlOrHighByte(std::string_view line) {
  const unsigned char first = static_cast<unsigned char>(line.front());
  return first < 32 || first >= 128;
}

bool WordInSourceStart(std::string_view word, std::string_view line) {
  const std::uint32_t column = FindWordUpTo(word, line, SourceColumn + 1);
  return column >= SourceColumn - 1;
}

// The tests in their order; where they overlap, the earlier one decides.
LineVerdict JudgeListingLine(std::string_view line) {
  if (line.empty() || BeginsWithControlOrHighByte(line)) return LineVerdict::Drop;
  // The symbol table follows the last program line.
  if (FindWordIs("SYMBOL", line, 1)) return LineVerdict::EndOfProgram;
  if (FindWordIs("RAM_BANK", line, SourceColumn)) return LineVerdict::Drop;
  // The processor directive (" LIST  P=18F...") must reach the rewritten source.
  if (FindTextIs("LIST  P", line, SourceColumn + 1)) return LineVerdict::Take;
  if (WordInSourceStart("LIST", line)) return LineVerdict::Drop;
  if (WordInSourceStart("NOLIST", line)) return LineVerdict::Drop;
  if (FindWordIs("LOC", line, 1)) return LineVerdict::Drop;  // the column heading
  if (FindWordIs("MESSAGE[308]:", line, 1)) return LineVerdict::Drop;
  if (FindWordIs("MPASM", line, 1)) return LineVerdict::Drop;  // the page heading
  if (line.size() < ShortestKeptLine) return LineVerdict::Drop;
  return LineVerdict::Take;
}

}  // namespace

bool ReadListing(Run& run) {
  run.ListingLines.Clear();
  ListingFileReader reader;
  if (!reader.Open(run.ListingFileName)) {
    run.Failure.Note(run.ListingFileName, "cannot open", reader.ErrorNumber());
    return false;
  }
  run.LineCount = 0;
  try {
    // A kept line holds 28 characters or more and a line feed: the file's size bounds both
    // the lines and their characters. Reserved room that is never filled costs no memory.
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(run.ListingFileName, error);
    if (!error)
      run.ListingLines.Reserve(static_cast<std::size_t>(bytes / (ShortestKeptLine + 1) + 1),
                               static_cast<std::size_t>(bytes));
    std::string line;
    // The text of the read that meets the end of the file is judged like any other line: a
    // last line without a line feed is kept, the empty text after a final line feed dropped.
    bool moreLines = true;
    while (moreLines) {
      moreLines = reader.ReadLine(line);
      UpperAndTrimEnd(line);
      const LineVerdict verdict = JudgeListingLine(line);
      if (verdict == LineVerdict::EndOfProgram) break;
      if (verdict == LineVerdict::Take) run.ListingLines.Add(line);
    }
  } catch (...) {
    run.Failure.NoteCurrentException(run.ListingFileName);
    run.LineCount = static_cast<std::uint32_t>(run.ListingLines.Count());
    return false;
  }
  run.LineCount = static_cast<std::uint32_t>(run.ListingLines.Count());
  if (reader.Failed()) run.Failure.Note(run.ListingFileName, "cannot read", reader.ErrorNumber());
  return !reader.Failed();
}
