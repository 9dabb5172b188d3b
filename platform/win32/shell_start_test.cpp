// The assembler call through the Windows shell, with a stand-in MpasmWin.exe that writes down
// its command line and exits as asked.
#include "platform/shell_start.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

#include "platform/command_line.h"
#include "platform/platform_test_support.h"
#include "platform/win32/windows_test_support.h"

namespace {

const std::vector<std::string> Options = {"/e+", "/l+", "/x-", "/w2", "/c-", "/m+", "/q"};

TEST(StartThroughShell, TheAssemblerGetsTheOptionsAndTheQuotedSource) {
  TestTempDir folder;
  const std::string record = folder / "command-line";
  ScopedEnvironment recording("VELKAR_FAKE_RECORD", record);
  const std::string source = folder.Path() + "\\my prog.S";
  // The name without ".exe": the shell finds the program.
  const ProcessResult result = StartThroughShell(FakeAssembler(), Options, source);
  ASSERT_EQ(result.ending, ProcessResult::Ending::Exited) << result.code;
  EXPECT_EQ(result.code, 0);
  const std::string commandLine = TestTempDir::Read(record);
  const std::string parameters = " /e+ /l+ /x- /w2 /c- /m+ /q \"" + source + "\"";
  EXPECT_NE(commandLine.find(parameters), std::string::npos) << commandLine;
  std::vector<std::string> arguments = SplitCommandLine(commandLine);
  ASSERT_FALSE(arguments.empty());
  arguments.erase(arguments.begin());
  EXPECT_EQ(arguments, (std::vector<std::string>{"/e+", "/l+", "/x-", "/w2", "/c-", "/m+", "/q", source}));
}

TEST(StartThroughShell, TheExitCodeComesBackWhole) {
  for (const int code : {0, 1, 2, 255, 1000}) {
    ScopedEnvironment exit("VELKAR_FAKE_EXIT", std::to_string(code));
    const ProcessResult result = StartThroughShell(FakeAssembler(), Options, "p.S");
    EXPECT_EQ(result.ending, ProcessResult::Ending::Exited) << code;
    EXPECT_EQ(result.code, code);
    EXPECT_EQ(result.Succeeded(), code == 0) << code;
  }
}

TEST(StartThroughShell, WaitsUntilTheAssemblerHasEnded) {
  ScopedEnvironment wait("VELKAR_FAKE_WAIT_MS", "1500");
  const auto start = std::chrono::steady_clock::now();
  const ProcessResult result = StartThroughShell(FakeAssembler(), Options, "p.S");
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(result.Succeeded());
  EXPECT_GE(waited, std::chrono::milliseconds(1400));
}

TEST(StartThroughShell, AMissingAssemblerIsNotStarted) {
  TestTempDir folder;
  ShellStartOptions quiet;
  quiet.shellReportsFailure = false;
  const ProcessResult result = StartThroughShell(folder.Path() + "\\Includes\\MpasmWin", Options, "p.S", quiet);
  EXPECT_EQ(result.ending, ProcessResult::Ending::NotStarted);
  EXPECT_EQ(result.code, ENOENT);
  EXPECT_FALSE(result.Succeeded());
}

}  // namespace
