// --report=FILE: what a run did, as JSON for build dashboards; and the integration Makefile
// of examples/integration, which builds firmware through the programs under make -j.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "e2e/e2e_support.h"

namespace {

using namespace e2e;

class RunReport : public ToolchainTest {
 protected:
  // Copies an example into the folder and assembles it as the compiler's build would.
  std::string Assembled(const std::string& name) {
    const std::string source = folder_ / (name + ".S");
    WriteFile(source, ReadFile(ExamplesDir() + "/" + name + ".S"));
    std::vector<std::string> args = kAssemblerOptions;
    args.push_back(source);
    const RunOutput assembly = RunProgram(folder_, MpasmWinPath(), args);
    EXPECT_EQ(assembly.result.code, 0) << assembly.output;
    return folder_ / (name + ".LST");
  }
  TempFolder folder_;
};

// The figures of big_program, whose sizes are known: 6,272 bytes in long forms, 5,744 after
// level 1 with -r. Every placeholder is counted under one form.
TEST_F(RunReport, GivesTheFiguresOfACompletedRun) {
  const std::string listing = Assembled("big_program");
  const std::string report = folder_ / "report.json";
  const RunOutput run = RunProgram(folder_, OptimiserPath(), {"-r", "--report=" + report, "-l1", listing});
  ASSERT_EQ(run.result.code, 0) << run.output;
  EXPECT_EQ(run.output, "");  // nothing on a pipe or in a file but the report itself
  const std::string json = ReadFile(report);
  EXPECT_EQ(json.substr(json.size() - 3), "}\r\n");
  EXPECT_EQ(JsonField(json, "program"), "\"velkar-optimiser\"");
  EXPECT_EQ(JsonField(json, "listing"), "\"" + listing + "\"");
  EXPECT_EQ(JsonField(json, "level"), "1");
  EXPECT_EQ(JsonField(json, "relax_to_reach"), "true");
  EXPECT_EQ(JsonField(json, "completed"), "true");
  EXPECT_EQ(JsonField(json, "failure"), "null");
  EXPECT_EQ(JsonField(json, "after"), "5744");
  EXPECT_EQ(JsonField(json, "long_forms"), "6272");
  EXPECT_EQ(std::to_string(ProgramBytes(ReadFile(folder_ / "big_program.hex"))), JsonField(json, "after"));
  EXPECT_NE(JsonField(json, "reach_rounds"), "0");
  // The first listing holds every placeholder as one word: it and the long forms differ by
  // what the placeholders grow to, at most two words each beyond their own.
  const long before = std::stol(JsonField(json, "before"));
  const long total = std::stol(JsonField(json, "total"));
  EXPECT_GT(total, 0);
  EXPECT_LE(6272 - before, 4 * total);
  long byForm = 0;
  for (const char* form : {"rcall", "call", "bra", "goto", "skip", "conditional_branch", "digit_carry_skip_and_bra",
                           "skip_and_bra", "skip_and_goto"})
    byForm += std::stol(JsonField(json, form));
  EXPECT_EQ(byForm, total);
  // Level 1 folds no conditions and assembles once; the example's bank selects give way to
  // their neighbours.
  EXPECT_EQ(JsonField(json, "conditions_folded"), "0");
  EXPECT_EQ(JsonField(json, "assemblies"), "1");
  EXPECT_NE(JsonField(json, "bank_selects_dropped"), "0");
}

// A failed run still reports, naming its failure; a report that cannot be written fails the
// run, with a line naming the report, and the run's files go back as for any failed run.
TEST_F(RunReport, ReportsFailuresAndFailsWhenItCannotBeWritten) {
  const std::string report = folder_ / "report.json";
  const std::string missing = folder_ / "missing.LST";
  const RunOutput failed = RunProgram(folder_, OptimiserPath(), {"--report=" + report, missing});
  EXPECT_EQ(failed.result.code, 1);
  const std::string json = ReadFile(report);
  EXPECT_EQ(JsonField(json, "completed"), "false");
  EXPECT_EQ(JsonField(json, "failure"),
            "\"velkar-optimiser: " + missing + ": cannot open: No such file or directory\"");
  EXPECT_EQ(JsonField(json, "before"), "null");

  const std::string listing = Assembled("bit_flags");
  const std::string firstListing = ReadFile(listing);
  const std::string unwritable = folder_ / "no-such-folder/report.json";
  const RunOutput run = RunProgram(folder_, OptimiserPath(), {"--report=" + unwritable, "-l2", listing});
  EXPECT_EQ(run.result.code, 1);
  EXPECT_EQ(run.output, "velkar-optimiser: " + unwritable +
                            ": cannot write the report: No such file or directory; bit_flags.S and bit_flags.LST are "
                            "as they were, the source the run wrote is kept as bit_flags.S.failed\n");
  EXPECT_EQ(ReadFile(folder_ / "bit_flags.S"), ReadFile(ExamplesDir() + "/bit_flags.S"));
  EXPECT_EQ(ReadFile(listing), firstListing);
  // The optimisation itself went through: the hex file is the last assembly's.
  EXPECT_EQ(ProgramBytes(ReadFile(folder_ / "bit_flags.hex")), 184u);

  // A run that fails and cannot report says both in one line.
  const RunOutput both = RunProgram(folder_, OptimiserPath(), {"--report=" + unwritable, missing});
  EXPECT_EQ(both.result.code, 1);
  EXPECT_EQ(both.output, "velkar-optimiser: " + missing + ": cannot open: No such file or directory; " + unwritable +
                             ": cannot write the report: No such file or directory\n");
}

// The integration Makefile, run as a user's build would, on two programs at once: each hex
// file is the optimised program, the compiler's sources stay as they were, and a second make
// has nothing to do.
TEST_F(RunReport, IntegrationMakefileBuildsUnderParallelMake) {
  const std::string make = FindOnPath("make");
  if (make.empty()) GTEST_SKIP() << "make is not installed";
  const std::string examples = ExamplesDir();
  const std::string bitFlags = ReadFile(examples + "/bit_flags.S");
  const std::string bankSums = ReadFile(examples + "/bank_sums.S");
  const std::string out = folder_ / "out";
  const std::vector<std::string> makeArgs = {"-C", examples + "/integration", "-j2", "OUT=" + out,
                                             "VELKAR=" + OptimiserPath(), "LEVEL=3"};
  const RunOutput build = RunProgram(folder_, make, makeArgs);
  ASSERT_EQ(build.result.code, 0) << build.output;
  EXPECT_EQ(ProgramBytes(ReadFile(out + "/bit_flags.hex")), 184u);
  EXPECT_EQ(ProgramBytes(ReadFile(out + "/bank_sums.hex")), 194u);
  EXPECT_EQ(ReadFile(examples + "/bit_flags.S"), bitFlags);
  EXPECT_EQ(ReadFile(examples + "/bank_sums.S"), bankSums);
  std::vector<std::string> upToDate = makeArgs;
  upToDate.push_back("-q");
  EXPECT_EQ(RunProgram(folder_, make, upToDate).result.code, 0);
}

}  // namespace
