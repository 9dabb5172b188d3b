// The condition tightening on a listing built from the fuzzer's bytes, as the second stage
// runs it: the new source is written whole, ending in "    END", or the old one stays and the
// run fails with its reason; each fold removes one word; no temporary file is left.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "listing/listing_reader.h"
#include "listing/progress.h"
#include "listing/run.h"
#include "listing/symbol_table.h"
#include "passes/tighten_conditions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzz::Require;
  const fuzz::FuzzFolder& folder = fuzz::FuzzFolder::Get();
  folder.WriteListing(data, size);
  folder.WriteSource(fuzz::SourceBefore);
  Run run = folder.MakeRun(3);
  if (!ReadSymbolTable(run) || !ReadListing(run)) return 0;
  SilentProgress progress;
  bool written = false;
  try {
    written = TightenConditions(run, progress);
  } catch (...) {
    // As the driver does: the run ends here, with the reason the pass noted or the error's.
    if (!run.Failure.Noted()) run.Failure.NoteCurrentException(run.ListingFileName);
  }
  Require(folder.HoldsOnly({"prog.LST", "prog.S"}), "the pass leaves no temporary file");
  const std::string source = fuzz::FuzzFolder::Read(folder.Source());
  if (!written) {
    Require(source == fuzz::SourceBefore, "a pass that fails keeps the old source");
    Require(run.Failure.Noted(), "a pass that fails says why");
    return 0;
  }
  Require(fuzz::IsWholeSource(source), "the new source ends with END");
  Require(fuzz::EveryLineEndsInCrLf(source), "every line of the new source ends in CR LF");
  Require(run.AddressShift <= 0 && run.AddressShift % 2 == 0, "each fold removes one instruction word");
  return 0;
}
