// Whole passes on whole listings, as golden pairs: a listing in, the source the passes write
// out. passes/golden/NAME.LST is read with the real readers; NAME.lN.S is the source the first
// stage writes from it at level N (calls and jumps shortened, overridden bank selects
// dropped), and NAME-second.LST with NAME-second.lN.S is the same for the second stage (the
// conditions tightened). Run with VELKAR_UPDATE_GOLDEN=1 to write the .S files anew from what
// the passes write now, then read the difference before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "listing/listing_check.h"
#include "listing/listing_reader.h"
#include "listing/listing_test_support.h"
#include "listing/pending_source.h"
#include "listing/run.h"
#include "listing/symbol_table.h"
#include "passes/remove_bank_selects.h"
#include "passes/shorten_calls_and_jumps.h"
#include "passes/tighten_conditions.h"

namespace {

namespace fs = std::filesystem;

struct Golden {
  fs::path listing;
  fs::path source;
  int level;
  bool secondStage;
};

// NAME.lN.S beside NAME.LST.
std::vector<Golden> Goldens() {
  std::vector<Golden> goldens;
  for (const auto& entry : fs::directory_iterator(fs::path(VELKAR_SOURCE_DIR) / "passes/golden")) {
    const std::string name = entry.path().filename().string();
    const std::size_t level = name.rfind(".l");
    if (entry.path().extension() != ".S" || level == std::string::npos) continue;
    const std::string base = name.substr(0, level);
    goldens.push_back({entry.path().parent_path() / (base + ".LST"), entry.path(),
                       std::atoi(name.c_str() + level + 2), base.size() > 7 && base.ends_with("-second")});
  }
  return goldens;
}

// The stage's steps as the driver runs them, without the assembly.
bool RunStage(Run& run, const Golden& golden) {
  RecordingProgress progress;
  run.SecondStage = golden.level >= 3;
  run.OptimiseLevel = static_cast<std::uint8_t>(golden.level);
  if (golden.secondStage)
    return ReadSymbolTable(run) && ReadListing(run) && TightenConditions(run, progress);
  run.HoldNewSource = true;
  if (!CheckListing(run) || !ReadSymbolTable(run) || !ReadListing(run)) return false;
  if (!ShortenCallsAndJumps(run, progress)) return false;
  RemoveBankSelects(run, progress);
  return WritePendingSource(run);
}

TEST(GoldenTest, EachStageWritesItsGoldenSource) {
  const std::vector<Golden> goldens = Goldens();
  ASSERT_FALSE(goldens.empty());
  const bool update = std::getenv("VELKAR_UPDATE_GOLDEN") != nullptr;
  for (const Golden& golden : goldens) {
    TestTempDir dir;
    ::Run run;
    run.ListingFileName = golden.listing.string();
    run.SourceFileName = dir.File("PROG.S");
    ASSERT_TRUE(RunStage(run, golden)) << golden.source << ": " << FailureLine(run.Failure);
    const std::string written = TestTempDir::Read(run.SourceFileName);
    if (update) WriteBytes(golden.source.string(), written);
    EXPECT_EQ(written, TestTempDir::Read(golden.source.string())) << golden.source;
  }
}

}  // namespace
