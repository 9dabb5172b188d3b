// The bank-select pass on a listing built from the fuzzer's bytes, at level 1 or 3 (inline-
// assembler markers kept), both ways the program takes it: the shortened source streamed
// through the sweeps on its way to the file, and the same source written first and read back.
// Both leave the same bytes. The fuzzer's bytes also go in as a source file of their own, line
// ends of every kind. A sweep that fails keeps the source it was given; none leaves a
// temporary file.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "listing/listing_reader.h"
#include "listing/pending_source.h"
#include "listing/progress.h"
#include "listing/run.h"
#include "listing/symbol_table.h"
#include "passes/remove_bank_selects.h"
#include "passes/shorten_calls_and_jumps.h"

namespace {

using fuzz::Require;

// The first stage as the driver runs it, the new source held back for the sweeps; empty when
// the listing gives no new source.
std::string StreamedFirstStage(const fuzz::FuzzFolder& folder, std::uint8_t level) {
  folder.WriteSource(fuzz::SourceBefore);
  Run run = folder.MakeRun(level);
  run.HoldNewSource = true;
  SilentProgress progress;
  if (!ReadSymbolTable(run) || !ReadListing(run) || !ShortenCallsAndJumps(run, progress)) return std::string();
  RemoveBankSelects(run, progress);
  Require(WritePendingSource(run), "the pending source is written");
  return fuzz::FuzzFolder::Read(folder.Source());
}

// The same stage with the shortened source written to the file and the sweeps reading it back.
std::string FileFirstStage(const fuzz::FuzzFolder& folder, std::uint8_t level) {
  folder.WriteSource(fuzz::SourceBefore);
  Run run = folder.MakeRun(level);
  SilentProgress progress;
  if (!ReadSymbolTable(run) || !ReadListing(run) || !ShortenCallsAndJumps(run, progress)) return std::string();
  const std::string shortened = fuzz::FuzzFolder::Read(folder.Source());
  if (!RemoveBankSelects(run, progress))
    Require(fuzz::FuzzFolder::Read(folder.Source()) == shortened, "a sweep that fails keeps the source");
  return fuzz::FuzzFolder::Read(folder.Source());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::FuzzFolder& folder = fuzz::FuzzFolder::Get();
  folder.WriteListing(data, size);
  const std::uint8_t level = fuzz::LevelFor(size, {1, 3});
  const std::string streamed = StreamedFirstStage(folder, level);
  Require(folder.HoldsOnly({"prog.LST", "prog.S"}), "the streamed sweeps leave no temporary file");
  const std::string filed = FileFirstStage(folder, level);
  Require(folder.HoldsOnly({"prog.LST", "prog.S"}), "the sweeps leave no temporary file");
  Require(streamed == filed, "streamed and read back, the sweeps write the same source");
  if (!streamed.empty()) Require(fuzz::IsWholeSource(streamed), "the swept source ends with END");

  // The bytes as a source: CR, LF and CR LF all end lines.
  const std::string source(reinterpret_cast<const char*>(data), size);
  folder.WriteSource(source);
  Run run = folder.MakeRun(1);
  SilentProgress progress;
  const bool swept = RemoveBankSelects(run, progress);
  Require(folder.HoldsOnly({"prog.LST", "prog.S"}), "the sweeps leave no temporary file");
  const std::string after = fuzz::FuzzFolder::Read(folder.Source());
  if (!swept) Require(after == source, "a sweep that fails keeps the source");
  else Require(fuzz::EveryLineEndsInCrLf(after), "every line of the swept source ends in CR LF");
  return 0;
}
