// The call and jump shortening on a listing built from the fuzzer's bytes, at level 1, 2 or 3:
// the new source is written whole, ending in "    END", or the old one stays and the run is
// told why; no temporary file is left either way.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "listing/listing_reader.h"
#include "listing/progress.h"
#include "listing/run.h"
#include "listing/symbol_table.h"
#include "passes/shorten_calls_and_jumps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzz::Require;
  const fuzz::FuzzFolder& folder = fuzz::FuzzFolder::Get();
  folder.WriteListing(data, size);
  folder.WriteSource(fuzz::SourceBefore);
  Run run = folder.MakeRun(fuzz::LevelFor(size, {1, 2, 3}));
  if (!ReadSymbolTable(run) || !ReadListing(run)) return 0;
  SilentProgress progress;
  const bool written = ShortenCallsAndJumps(run, progress);
  Require(folder.HoldsOnly({"prog.LST", "prog.S"}), "the pass leaves no temporary file");
  const std::string source = fuzz::FuzzFolder::Read(folder.Source());
  if (!written) {
    Require(source == fuzz::SourceBefore, "a pass that fails keeps the old source");
    Require(run.Failure.Noted(), "a pass that fails says why");
    return 0;
  }
  Require(fuzz::IsWholeSource(source), "the new source ends with END");
  Require(fuzz::EveryLineEndsInCrLf(source), "every line of the new source ends in CR LF");
  return 0;
}
