#pragma once
// One pass over a listing's bytes gathers everything a stage reads from it: the symbol table
// (into run.SymbolList), the program lines (into run.ListingLines) and, for the first listing
// of a run, whether a line records an assembly error and the code size. The readers of a stage
// take their parts of that one pass (run.Gathered) instead of reading the file again.
#include <optional>
#include <string>

struct Run;

// What the last pass found, each part waiting for the reader that takes it once; a reader that
// finds nothing waiting for it makes a pass of its own.
struct ListingGathered {
  std::optional<bool> symbols;       // ReadSymbolTable's result
  std::optional<bool> programLines;  // ReadListing's result
  bool opened = false;
  // The first line that records an assembly error, trailing blanks removed, and why the first
  // program line that shows a listing this program cannot read right shows it
  // (listing_check.h); empty when none or when the pass did not look.
  std::string firstErrorLine;
  std::string foreignListingCause;
};

// What a pass gathers besides the symbols and the program lines (a reader that wants the
// symbols alone skips the program lines too). Only the first listing of a run is checked
// (for assembly errors, and for a layout this program cannot read right) and measured for the
// code size it starts with; the tidy-up measures the last.
enum class ListingPassScope { SymbolsOnly, SymbolsAndLines, WithChecksAndCodeSize };

// Reads run.ListingFileName once; notes in run.Failure why the file could not be read.
void ReadListingPass(Run& run, ListingPassScope scope);
