#include "listing/listing_tidy.h"

#include <string>
#include <string_view>

#include "listing/code_size.h"
#include "listing/compiler_markers.h"
#include "listing/line_layout.h"
#include "listing/progress.h"
#include "listing/run.h"
#include "listing/scanner.h"
#include "listing/text_file.h"

namespace {

// The compiler's markers stand at the start of the source text, column 29 of a listing line.
// The processor directive " LIST  P=..." (LIST one blank into the source text).
constexpr std::uint32_t ProcessorDirectiveColumn = 30;
// LIST as a first word anywhere up to here is a listing-control line.
constexpr std::uint32_t LastListControlColumn = 32;

enum class TidyVerdict { Take, Drop, StartOfBlock, VariableListing, EndListing };

bool IsEmptyOrControlStart(std::string_view raw) {
  if (raw.empty()) return true;
  const unsigned char first = static_cast<unsigned char>(raw.front());
  return first < 32 || first >= 128;
}

// Whether any rule could apply to the upper-cased line: each names a word in column 1 (MPASM,
// LOC, MESSAGE[308]:) or 3 (VALUE), LIST within the first 32 columns, or a marker in column
// 29 or 30. Most listing lines have none of them, and are taken as they are.
bool NamedByARule(std::string_view upper) {
  const auto at = [upper](std::size_t i) { return i < upper.size() ? upper[i] : '\0'; };
  if (at(0) == 'M' || at(0) == 'L' || at(2) == 'V') return true;
  if (at(SourceColumn - 1) == ';' || at(SourceColumn - 1) == 'A' || at(SourceColumn) == 'L') return true;
  return upper.substr(0, LastListControlColumn + 3).find("LIST") != std::string_view::npos;
}

// The rules in their order; the first that applies decides.
TidyVerdict JudgeTidyLine(std::string_view raw, std::string_view upper) {
  if (!IsEmptyOrControlStart(raw) && !NamedByARule(upper)) return TidyVerdict::Take;
  if (FindWordIs(CommentBlockStart, upper, SourceColumn)) return TidyVerdict::StartOfBlock;
  if (IsEmptyOrControlStart(raw)) return TidyVerdict::Drop;
  if (FindTextIs("LIST  P", upper, ProcessorDirectiveColumn)) return TidyVerdict::Take;
  if (FindWordIs("MPASM", upper, 1)) return TidyVerdict::Drop;
  if (FindWordIs(DeleteBlockStart, upper, SourceColumn)) return TidyVerdict::Drop;
  if (FindWordIs(DeleteBlockEnd, upper, SourceColumn)) return TidyVerdict::Drop;
  if (FindWordIs("LOC", upper, 1)) return TidyVerdict::Drop;
  if (FindWordIs("VALUE", upper, 3)) return TidyVerdict::Drop;
  if (FindWordIs("MESSAGE[308]:", upper, 1)) return TidyVerdict::Drop;
  if (FindWordUpTo("LIST", upper, LastListControlColumn) != 0) return TidyVerdict::Drop;
  if (FindWordIs(AsmEnd, upper, SourceColumn)) return TidyVerdict::Drop;
  if (FindTextIs(VariableListingStart, upper, SourceColumn)) return TidyVerdict::VariableListing;
  if (FindTextIs(VariableListingEnd, upper, SourceColumn)) return TidyVerdict::EndListing;
  return TidyVerdict::Take;
}

// Reads one line; false when the read met the end of the file, whose text the tidy-up does
// not handle. Every line read counts for the code size, dropped ones too: a marker block may
// hold code.
bool ReadTidyLine(ListingFileReader& reader, std::string_view& raw, ProgramMemoryCount& code) {
  if (!reader.ReadLine(raw)) return false;
  code.Take(raw);
  return true;
}

// Drops the lines of a block up to and including its end marker. False when the file
// ended first: a block that is never closed takes the rest of the listing with it.
bool SkipBlock(ListingFileReader& reader, std::string_view& raw, std::string& upper, ProgramMemoryCount& code) {
  while (ReadTidyLine(reader, raw, code)) {
    UpperAsciiInto(raw, upper);  // trailing blanks and control characters stay
    if (FindWordIs(CommentBlockEnd, upper, SourceColumn)) return true;
  }
  return false;
}

// The kept lines go straight to the new listing's temporary file, which replaces the old
// listing only once all of it has been read.
bool TidyLines(ListingFileReader& reader, TextFileWriter& output, ProgramMemoryCount& code) {
  std::string_view raw;
  std::string upper;
  while (ReadTidyLine(reader, raw, code)) {
    UpperAsciiInto(raw, upper);  // trailing blanks and control characters stay
    switch (JudgeTidyLine(raw, upper)) {
      case TidyVerdict::StartOfBlock:
        if (!SkipBlock(reader, raw, upper, code)) return !reader.Failed();
        break;
      case TidyVerdict::Drop:
        break;
      case TidyVerdict::VariableListing:
        output.WriteLine(";[Variable Listing]");
        break;
      case TidyVerdict::EndListing:
        output.WriteLine(";[End Listing]");
        break;
      case TidyVerdict::Take:
        output.WriteLine(upper);
        break;
    }
  }
  return !reader.Failed();
}

}  // namespace

bool TidyListing(Run& run, Progress& progress) {
  const std::string& listing = run.ListingFileName;
  try {
    TextFileWriter output;
    {
      // The listing is read whole and closed before the new one takes its name.
      ListingFileReader reader;
      if (!reader.Open(listing)) {
        run.Failure.Note(listing, "cannot open", reader.ErrorNumber());
        return false;
      }
      if (!output.Open(listing)) {
        run.Failure.Note(listing, "cannot write", output.ErrorNumber());
        return false;
      }
      ProgramMemoryCount code;
      if (!TidyLines(reader, output, code)) {
        run.Failure.Note(listing, "cannot read", reader.ErrorNumber());
        return false;
      }
      run.ListingCodeBytes = code.Bytes();
    }
    progress.ProcessMessages();
    if (!output.Commit()) {
      run.Failure.Note(listing, "cannot write", output.ErrorNumber());
      return false;
    }
    progress.ProcessMessages();
    return true;
  } catch (...) {
    run.Failure.NoteCurrentException(listing);
    return false;
  }
}
