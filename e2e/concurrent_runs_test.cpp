// Two runs on one listing at once (two builds, or make -j with a rule listed twice): the
// second waits for the first, both succeed, and the program is whole. Real gpasm and gpsim.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

using namespace e2e;

class ConcurrentRunsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (FindOnPath("gpasm").empty()) GTEST_SKIP() << "gpasm (Debian package gputils) is not installed";
    if (FindOnPath("gpsim").empty()) GTEST_SKIP() << "gpsim (Debian package gpsim) is not installed";
  }

  static RunOutput Assemble(const TempFolder& folder, const std::string& name) {
    std::vector<std::string> args = kAssemblerOptions;
    args.push_back(folder / name);
    return RunProgram(folder, MpasmWinPath(), args);
  }
};

TEST_F(ConcurrentRunsTest, TwoRunsOnOneListingBothSucceed) {
  TempFolder twin;
  fs::copy_file(ExamplesDir() + "/bit_flags_long.S", twin / "bit_flags_long.S");
  ASSERT_TRUE(Assemble(twin, "bit_flags_long.S").result.Succeeded());
  const SimulatorRun expected = Simulate(twin, twin / "bit_flags_long.cod");
  ASSERT_FALSE(expected.ram.empty()) << expected.output;

  for (int round = 0; round < 3; ++round) {
    TempFolder folder;
    fs::copy_file(ExamplesDir() + "/bit_flags.S", folder / "prog.S");
    ASSERT_TRUE(Assemble(folder, "prog.S").result.Succeeded());
    RunOutput runs[2];
    {
      // Each run captures its output in a folder of its own; both work on the same listing.
      TempFolder captures[2];
      std::thread second([&] { runs[1] = RunProgram(captures[1], OptimiserPath(), {"-l3", folder / "prog.LST"}); });
      runs[0] = RunProgram(captures[0], OptimiserPath(), {"-l3", folder / "prog.LST"});
      second.join();
    }
    for (const RunOutput& run : runs) EXPECT_TRUE(run.result.Succeeded()) << "round " << round << ": " << run.output;
    ASSERT_TRUE(fs::exists(folder / "prog.hex")) << "round " << round;
    const SimulatorRun optimised = Simulate(folder, folder / "prog.cod");
    EXPECT_EQ(optimised.ram, expected.ram) << "round " << round;
    for (const auto& entry : fs::directory_iterator(folder.Path()))
      EXPECT_EQ(entry.path().filename().string().find("velkar"), std::string::npos)
          << "round " << round << ": left behind " << entry.path();
  }
}

}  // namespace
