#include "shell/driver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "listing/listing_test_support.h"
#include "listing/run.h"
#include "passes/tighten_conditions.h"
#include "platform/file_lock.h"
#include "platform/platform_test_support.h"
#include "platform/replace_file.h"
#include "shell/run_files.h"
#include "shell/window_progress.h"

namespace {

namespace fs = std::filesystem;

// The fixture is the run state, the window and the steps a run is made of; the steps are
// stand-ins that write down their calls.
class DriverTest : public ::testing::Test, protected TestWindow, protected Run {
 protected:
  void SetUp() override { ListingFileName = "prog.LST"; }

  // Step results to give, by "name#call" (second-stage calls are #2); missing ones succeed.
  // "throw" as a result raises an exception inside the step.
  OptimiserStep Fake(const std::string& name) {
    return [this, name](::Run& run, Progress&) {
      int n = 1;
      for (std::size_t pos = 0; (pos = calls.find(name, pos)) != std::string::npos; pos += name.size()) ++n;
      calls += calls.empty() ? "" : " ";
      calls += name;
      // The driver empties SymbolList before every assembly; a reader fills it.
      if (name == "Reassemble" && run.SymbolList.Count() != 0) calls += "(symbols left!)";
      if (name == "ReadSymbolTable") run.SymbolList.Add("X,1");
      const auto it = results.find(name + "#" + std::to_string(n));
      if (it == results.end()) return true;
      if (it->second == "throw") throw std::runtime_error("boom");
      return it->second == "true";
    };
  }
  OptimiserSteps FakeSteps() {
    return {Fake("CheckListing"),         Fake("ReadSymbolTable"),   Fake("ReadListing"),
            Fake("ShortenCallsAndJumps"), Fake("RemoveBankSelects"), Fake("Reassemble"),
            Fake("TightenConditions"),    Fake("TidyListing")};
  }
  bool RunOptimiser() {
    WindowProgress progress(Application, Form2);
    return ::RunOptimiser(*this, progress, Steps);
  }

  std::map<std::string, std::string> results;
  std::string calls;
  OptimiserSteps Steps = FakeSteps();
  RunFiles files;
};

const std::string FirstStage =
    "CheckListing ReadSymbolTable ReadListing ShortenCallsAndJumps RemoveBankSelects Reassemble";
const std::string SecondStageSteps = " ReadSymbolTable ReadListing TightenConditions Reassemble";

TEST_F(DriverTest, SequenceByLevel) {
  struct Case {
    int level;
    std::string calls;
    bool secondStage;
  } cases[] = {
      {0, FirstStage + " TidyListing", false},
      {1, FirstStage + " TidyListing", false},
      {2, FirstStage + " TidyListing", false},
      {3, FirstStage + SecondStageSteps + " TidyListing", true},
      {254, FirstStage + SecondStageSteps + " TidyListing", true},
      {255, "", false},
  };
  for (const Case& c : cases) {
    calls.clear();
    SymbolList.Clear();
    SecondStage = false;
    OptimiseLevel = static_cast<std::uint8_t>(c.level);
    EXPECT_TRUE(RunOptimiser()) << "level " << c.level;
    EXPECT_EQ(calls, c.calls) << "level " << c.level;
    EXPECT_EQ(SecondStage, c.secondStage) << "level " << c.level;
    EXPECT_EQ(SymbolList.Count(), 0u) << "level " << c.level;
  }
}

TEST_F(DriverTest, FailureRules) {
  const std::string tidy = " TidyListing";
  struct Case {
    int level;
    std::map<std::string, std::string> results;
    std::string calls;
    bool result;
  } cases[] = {
      // A listing of a failed assembly is refused before anything is read or written.
      {1, {{"CheckListing#1", "false"}}, "CheckListing", false},
      {3, {{"CheckListing#1", "false"}}, "CheckListing", false},
      {1, {{"ReadSymbolTable#1", "false"}}, "CheckListing ReadSymbolTable", false},
      {1, {{"ReadListing#1", "false"}}, "CheckListing ReadSymbolTable ReadListing", false},
      {1, {{"ShortenCallsAndJumps#1", "false"}}, "CheckListing ReadSymbolTable ReadListing ShortenCallsAndJumps",
       false},
      // The bank-select pass's result is not looked at.
      {1, {{"RemoveBankSelects#1", "false"}}, FirstStage + tidy, true},
      {1, {{"Reassemble#1", "false"}}, FirstStage, false},
      {1, {{"TidyListing#1", "false"}}, FirstStage + tidy, false},
      {3, {{"ReadSymbolTable#2", "false"}}, FirstStage + " ReadSymbolTable", false},
      // A second listing that cannot be read still gets tidied; the tidy-up decides.
      {3, {{"ReadListing#2", "false"}}, FirstStage + " ReadSymbolTable ReadListing" + tidy, true},
      {3, {{"ReadListing#2", "false"}, {"TidyListing#1", "false"}}, FirstStage + " ReadSymbolTable ReadListing" + tidy,
       false},
      {3, {{"TightenConditions#1", "false"}}, FirstStage + " ReadSymbolTable ReadListing TightenConditions", false},
      {3, {{"Reassemble#2", "false"}}, FirstStage + SecondStageSteps, false},
      {3, {{"TidyListing#1", "false"}}, FirstStage + SecondStageSteps + tidy, false},
      // An exception anywhere counts as false.
      {1, {{"ShortenCallsAndJumps#1", "throw"}}, "CheckListing ReadSymbolTable ReadListing ShortenCallsAndJumps",
       false},
      {1, {{"RemoveBankSelects#1", "throw"}}, FirstStage.substr(0, FirstStage.rfind(' ')), false},
      {3, {{"TightenConditions#1", "throw"}}, FirstStage + " ReadSymbolTable ReadListing TightenConditions", false},
      {3, {{"TidyListing#1", "throw"}}, FirstStage + SecondStageSteps + tidy, false},
  };
  int row = 0;
  for (const Case& c : cases) {
    ++row;
    calls.clear();
    SymbolList.Clear();
    results = c.results;
    OptimiseLevel = static_cast<std::uint8_t>(c.level);
    EXPECT_EQ(RunOptimiser(), c.result) << "row " << row;
    EXPECT_EQ(calls, c.calls) << "row " << row;
    EXPECT_EQ(SymbolList.Count(), 0u) << "row " << row;
  }
}

TEST_F(DriverTest, RunSetsTheMessageAndLevel255LeavesItAlone) {
  OptimiseLevel = 255;
  RunOptimiser();
  EXPECT_EQ(Form2.MessageLabel.Caption, "Loading File");
  OptimiseLevel = 1;
  RunOptimiser();
  EXPECT_EQ(Form2.MessageLabel.Caption, "Optimising. Please Wait...");
}

TEST_F(DriverTest, ActivationChecksThePathThenRunsOnceAndCloses) {
  struct Case {
    std::string listing;
    RunOutcome outcome;
    bool gaugeEnabled;
  } cases[] = {
      {"prog.LST", RunOutcome::Completed, true},
      {"dir/prog.lst", RunOutcome::Completed, true},
      {"", RunOutcome::InvalidEntryPoint, false},
      {"prog", RunOutcome::InvalidEntryPoint, true},
      {"prog.LS", RunOutcome::InvalidEntryPoint, true},
      {"prog.LSTX", RunOutcome::InvalidEntryPoint, true},
      {"prog.txt", RunOutcome::InvalidEntryPoint, true},
      {"my.LST/prog", RunOutcome::InvalidEntryPoint, true},
  };
  for (const Case& c : cases) {
    TestWindow window;
    calls.clear();
    ListingFileName = c.listing;
    RunOutcome outcome = RunOutcome::NotRun;
    window.Form2.OnActivate = [&] { outcome = FormActivate(window.Application, window.Form2, *this, Steps, files); };
    window.Form2.Activate();
    EXPECT_EQ(outcome, c.outcome) << c.listing;
    EXPECT_TRUE(window.Form2.IsClosed()) << c.listing;
    EXPECT_EQ(window.Form2.Caption, "Velkar Optimiser");
    EXPECT_EQ(window.Form2.Optimise_Gauge.Enabled(), c.gaugeEnabled) << c.listing;
    const bool invalid = c.outcome == RunOutcome::InvalidEntryPoint;
    EXPECT_EQ(window.Form2.MessageLabel.Caption, invalid ? "Invalid Entry Point" : "Optimising. Please Wait...")
        << c.listing;
    EXPECT_EQ(window.Form2.MessageLabel.FontColor, invalid ? clRed : clBlack) << c.listing;
    EXPECT_EQ(calls.empty(), invalid) << c.listing;
    // Later activations (the window comes back to the front after each assembly) do nothing.
    calls.clear();
    outcome = RunOutcome::NotRun;
    window.Form2.Activate();
    EXPECT_EQ(calls, "") << c.listing;
    EXPECT_EQ(outcome, RunOutcome::NotRun) << c.listing;
  }
}

TEST_F(DriverTest, FailedRunIsReportedAsFailed) {
  results = {{"Reassemble#1", "false"}};
  EXPECT_EQ(FormActivate(Application, Form2, *this, Steps, files), RunOutcome::Failed);
  EXPECT_TRUE(Form2.IsClosed());
}

TEST_F(DriverTest, Level255WithValidPathCompletesWithoutSteps) {
  OptimiseLevel = 255;
  EXPECT_EQ(FormActivate(Application, Form2, *this, Steps, files), RunOutcome::Completed);
  EXPECT_EQ(calls, "");
  EXPECT_EQ(Form2.MessageLabel.Caption, "Loading File");
}

// A second run on the same listing waits for the first to let go of it, and says so.
TEST_F(DriverTest, ARunWaitsForAnotherOnTheSameListing) {
  TestTempDir dir;
  ListingFileName = dir.File("PROG.LST");
  auto holder = std::make_unique<ListingLock>(ListingFileName);
  ASSERT_EQ(holder->TryLock(), ListingLock::Outcome::Locked);
  RecordingView view;
  Form2.AttachView(&view);
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(calls, "") << "the run started while the listing was held";
    holder.reset();
  });
  EXPECT_TRUE(RunOptimiser());
  other.join();
  Form2.AttachView(nullptr);
  EXPECT_EQ(calls, FirstStage + " TidyListing");
  const std::vector<std::string> labels = view.PaintedLabels();
  ASSERT_GE(labels.size(), 2u);
  EXPECT_EQ(labels[0], "Waiting for another run on this listing...");
  EXPECT_EQ(labels[1], "Optimising. Please Wait...");
  EXPECT_TRUE(dir.Names().empty()) << "lock file left behind";
}

// Whatever step ends a run failed after the source was written, by its result or by an
// exception, the source and the listing are put back and the failure line says so; a run that
// completes keeps what it wrote, and nothing else is left.
TEST_F(DriverTest, AFailedRunPutsTheSourceAndListingBack) {
  TestTempDir dir;
  SourceFileName = dir.Write("PROG.S", "old source\r\n");
  ListingFileName = dir.Write("PROG.LST", "old listing\r\n");
  Steps.ShortenCallsAndJumps = [](::Run& run, Progress&) { return ReplaceFile(run.SourceFileName, "new\r\n") == 0; };
  Steps.TidyListing = [this](::Run& run, Progress&) {
    if (results.count("TidyListing#1") != 0) throw std::runtime_error("boom");
    return ReplaceFile(run.ListingFileName, "tidied\r\n") == 0;
  };
  const std::string putBack = "PROG.S and PROG.LST are as they were, the source the run wrote is kept as PROG.S.failed";
  struct Case {
    std::map<std::string, std::string> results;
    std::string failureLine;  // empty: the run completes
  } cases[] = {
      {{{"Reassemble#1", "false"}}, "velkar-optimiser: the run failed; " + putBack},
      {{{"TidyListing#1", "throw"}}, "velkar-optimiser: " + ListingFileName + ": boom; " + putBack},
      {{}, ""},
  };
  for (const Case& c : cases) {
    results = c.results;
    fs::remove(dir / "PROG.S.failed");
    EXPECT_EQ(RunOptimiser(), c.failureLine.empty()) << c.failureLine;
    const bool completed = c.failureLine.empty();
    if (!completed) {
      EXPECT_EQ(FailureLine(Failure), c.failureLine);
    }
    EXPECT_EQ(TestTempDir::Read(SourceFileName), completed ? "new\r\n" : "old source\r\n") << c.failureLine;
    EXPECT_EQ(TestTempDir::Read(ListingFileName), completed ? "tidied\r\n" : "old listing\r\n") << c.failureLine;
    EXPECT_EQ(fs::exists(dir / "PROG.S.failed"), !completed) << c.failureLine;
    EXPECT_EQ(dir.Names().size(), completed ? 2u : 3u) << c.failureLine << ": a temporary file was left";
  }
}

// The condition pass reads past the last listing line when a skip on STATUS is the last
// line: the error ends the run as a failure and the source stays as it was.
TEST_F(DriverTest, AnErrorInsideTheConditionPassFailsTheRun) {
  TestTempDir dir;
  SourceFileName = dir.Write("PROG.S", "old source\r\n");
  Steps.ReadListing = [](::Run& run, Progress&) {
    run.ListingLines.Clear();
    run.ListingLines.Add(ListingLine(0x10, "    NOP"));
    run.ListingLines.Add(ListingLine(0x12, "    BTFSC STATUS,2"));
    run.LineCount = 2;
    return true;
  };
  Steps.TightenConditions = ::TightenConditions;
  OptimiseLevel = 3;
  EXPECT_FALSE(RunOptimiser());
  EXPECT_EQ(TestTempDir::Read(SourceFileName), "old source\r\n");
}

}  // namespace
