// velkar-optimiser.exe as a user starts it: the command line split by its own rules, the
// assembler found and started through the shell, the exit status and the failure line (which
// ends in CR LF, as text on Windows does).
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/platform_test_support.h"
#include "platform/win32/windows_test_support.h"

namespace {

std::string Optimiser() { return BuildFolder() + "\\velkar-optimiser.exe"; }

RawRun RunOptimiser(const std::string& arguments) {
  return RunCommandLine(Optimiser(), "velkar-optimiser.exe " + arguments);
}

TEST(OptimiserProgram, ExitStatusAndLineForAnUnusablePath) {
  for (const std::string arguments : {"", "-l3", "prog.LS", "\"\"", "dir.LST\\prog"}) {
    const RawRun run = RunOptimiser(arguments);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 2u) << arguments;
    EXPECT_EQ(run.output, "Invalid Entry Point\r\n") << arguments;
  }
}

TEST(OptimiserProgram, AMissingListingFailsWithOneLineNamingIt) {
  TestTempDir folder;
  const std::string listing = folder.Path() + "\\missing.LST";
  const RawRun run = RunOptimiser("\"" + listing + "\"");
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_EQ(run.output, "velkar-optimiser: " + listing + ": cannot open: No such file or directory\r\n");
}

TEST(OptimiserProgram, LevelNothingAtAllSucceedsWithoutReading) {
  TestTempDir folder;
  EXPECT_EQ(RunOptimiser("-l255 \"" + folder.Path() + "\\missing.LST\"").exitCode, 0u);
}

// The whole first stage on a real listing, with the assembler in a folder whose name holds a
// blank, given quoted and ending in a backslash: the folder gets a second one, which Windows
// reads as one.
TEST(OptimiserProgram, RunsTheAssemblerFromTheFolderGivenAndTheListingNamed) {
  TestTempDir folder;
  const std::string tools = folder.Path() + "\\My Tools";
  std::filesystem::create_directory(tools);
  std::filesystem::copy_file(FakeAssembler() + ".exe", tools + "\\MpasmWin.exe");
  const std::string listing = folder.Path() + "\\bit flags.LST";
  std::filesystem::copy_file(WindowsPath(VELKAR_SOURCE_DIR "/passes/golden/bit_flags.LST"), listing);
  const std::string record = folder / "command-line";
  ScopedEnvironment recording("VELKAR_FAKE_RECORD", record);

  const RawRun run = RunOptimiser("-l1 \"-i" + tools + "\\\" \"\" \"" + listing + "\"");
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_EQ(run.output, "");
  const std::string commandLine = TestTempDir::Read(record);
  EXPECT_NE(commandLine.find(" /e+ /l+ /x- /w2 /c- /m+ /q \"" + folder.Path() + "\\bit flags.S\""), std::string::npos)
      << commandLine;
  EXPECT_TRUE(std::filesystem::exists(folder.Path() + "\\bit flags.S"));
}

// The run changes nothing: the listing is put back from its copy, the source that was not
// there is removed again and kept beside as the run wrote it.
TEST(OptimiserProgram, AnAssemblerFailureEndsTheRunWithItsStatus) {
  TestTempDir folder;
  std::filesystem::create_directory(folder.Path() + "\\Includes");
  std::filesystem::copy_file(FakeAssembler() + ".exe", folder.Path() + "\\Includes\\MpasmWin.exe");
  const std::string listing = folder.Path() + "\\prog.LST";
  std::filesystem::copy_file(WindowsPath(VELKAR_SOURCE_DIR "/passes/golden/bit_flags.LST"), listing);
  ScopedEnvironment exit("VELKAR_FAKE_EXIT", "3");
  const RawRun run = RunOptimiser("-i" + folder.Path() + "\\Includes " + listing);
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_EQ(run.output, "velkar-optimiser: " + folder.Path() +
                            "\\prog.S: assembler MpasmWin exited with status 3; prog.S and prog.LST are as they were, "
                            "the source the run wrote is kept as prog.S.failed\r\n");
  EXPECT_EQ(TestTempDir::Read(listing), TestTempDir::Read(WindowsPath(VELKAR_SOURCE_DIR "/passes/golden/bit_flags.LST")));
  EXPECT_FALSE(std::filesystem::exists(folder.Path() + "\\prog.S"));
  EXPECT_TRUE(std::filesystem::exists(folder.Path() + "\\prog.S.failed"));
}

}  // namespace
