// The tidy-up on a listing built from the fuzzer's bytes: it reads any listing it can open,
// writes it back whole, every line ending in CR LF and none longer than a line it read, and
// leaves no temporary file beside it.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "listing/line_layout.h"
#include "listing/listing_tidy.h"
#include "listing/progress.h"
#include "listing/run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzz::Require;
  const fuzz::FuzzFolder& folder = fuzz::FuzzFolder::Get();
  folder.WriteListing(data, size);
  Run run = folder.MakeRun(1);
  SilentProgress progress;
  Require(TidyListing(run, progress), "a listing that can be read is tidied");
  Require(folder.HoldsOnly({"prog.LST"}), "the tidy-up leaves no temporary file");
  const std::string tidied = fuzz::FuzzFolder::Read(folder.Listing());
  Require(fuzz::EveryLineEndsInCrLf(tidied), "every line of the tidied listing ends in CR LF");
  std::size_t linesIn = 0;
  for (std::size_t i = 0; i < size; ++i) linesIn += data[i] == '\n';
  std::size_t linesOut = 0;
  std::size_t start = 0;
  for (std::size_t lf; (lf = tidied.find('\n', start)) != std::string::npos; start = lf + 1) {
    ++linesOut;
    Require(lf - start - 1 <= FileLineLimit, "a tidied line is no longer than a line read");
  }
  Require(linesOut <= linesIn, "the tidy-up adds no line");
  return 0;
}
