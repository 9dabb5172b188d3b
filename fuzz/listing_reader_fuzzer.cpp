// The listing reader on a listing built from the fuzzer's bytes, as each stage reads it: the
// listing check, the symbol table and the program lines from one pass over the file. Every kept
// line has the form the passes rely on, and a second reading gives the same lines.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "listing/line_layout.h"
#include "listing/listing_check.h"
#include "listing/listing_reader.h"
#include "listing/run.h"
#include "listing/scanner.h"
#include "listing/symbol_table.h"

namespace {

using fuzz::Require;

void CheckProgramLines(const Run& run) {
  Require(run.LineCount == run.ListingLines.Count(), "LineCount counts the kept lines");
  std::string upper;
  for (std::size_t i = 0; i < run.ListingLines.Count(); ++i) {
    const std::string_view text = run.ListingLines.SourceText(i);
    Require(text.size() <= FileLineLimit - SourceTextStart, "a kept source text holds at most 321 characters");
    Require(text.find('\0') == std::string_view::npos, "a kept source text ends at a zero byte");
    upper.assign(text);
    UpperCodeInPlace(upper.data(), upper.size());
    Require(upper == text, "a kept source text is upper-cased but for its quoted text");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::FuzzFolder& folder = fuzz::FuzzFolder::Get();
  folder.WriteListing(data, size);

  // The first stage: the listing check makes the pass, the readers take their parts.
  Run run = folder.MakeRun(3);
  const bool clean = CheckListing(run);
  Require(clean || run.Failure.Noted(), "a refused listing says why");
  const bool symbols = ReadSymbolTable(run);
  const bool lines = ReadListing(run);
  Require(lines, "a listing that can be opened can be read");
  CheckProgramLines(run);
  Require(symbols || run.SymbolList.Count() == 1, "no table, no symbols");

  // The second stage reads without the listing check; it must see what the first saw.
  Run again = folder.MakeRun(3);
  Require(ReadSymbolTable(again) == symbols && ReadListing(again), "the second stage reads as the first");
  Require(again.ListingLines.Items() == run.ListingLines.Items(), "reading twice gives the same lines");
  Require(again.SymbolList.Entries().Items() == run.SymbolList.Entries().Items(), "reading twice gives the same table");
  return 0;
}
