// velkar-shorten's failures: each says why in one line on standard error (after what the
// assembler said, where it said something), exits with status 1, writes no output and leaves
// the user's folder as it was. A killed run leaves only its locked working folder, which the
// next run removes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

using namespace e2e;

std::string ShortenPath() { return std::string(VELKAR_BINARY_DIR) + "/velkar-shorten"; }

const char* const kGood = "\tlist p=18f452\n\torg 0\nStart\tcall Sub\n\tgoto Start\nSub\treturn\n\tend\n";
// With its routine in an included file, sub.inc.
const char* const kIncluding = "\tlist p=18f452\n\torg 0x40\nStart\tcall Sub\n\tgoto Start\n\tinclude \"sub.inc\"\n\tend\n";
const char* const kSub = "Sub\treturn\n";

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The last line of a program's output.
std::string LastLine(const std::string& output) {
  const std::vector<std::string> lines = Lines(output);
  return lines.empty() ? std::string() : lines.back();
}

class ShortenFailureTest : public ToolchainTest {
 protected:
  void SetUp() override {
    ToolchainTest::SetUp();
    if (IsSkipped()) return;
    fs::create_directory(work_ / "src");
  }
  std::string Src() const { return work_ / "src"; }
  RunOutput Shorten(const std::vector<std::string>& args) { return RunProgramIn(captures_, Src(), ShortenPath(), args); }

  TempFolder work_;
  TempFolder captures_;
};

TEST_F(ShortenFailureTest, EachFailureSaysWhyInOneLineAndWritesNothing) {
  struct Case {
    const char* name;
    const char* program;
    std::vector<std::string> args;  // the program is prog.asm in src/
    const char* lastLine;           // what the last line of standard error begins with
    const char* alsoSaid;           // a line said before it, or empty
  } cases[] = {
      {"does not assemble", "\tlist p=18f452\n\tgoto Nowhere\n\tend\n", {"prog.asm"},
       "velkar-shorten: prog.asm: does not assemble as given", "prog.asm:2: Error[113]"},
      {"relocatable", "\tlist p=18f452\nMAIN\tcode\n\tgoto x\nx\treturn\n\tend\n", {"prog.asm"},
       "velkar-shorten: prog.asm:2: a relocatable program", ""},
      {"no such program", nullptr, {"missing.asm"}, "velkar-shorten: missing.asm: cannot read: No such file", ""},
      {"output is the program", kGood, {"-o", "prog.asm", "prog.asm"},
       "velkar-shorten: prog.asm: is the program itself", ""},
      {"output folder missing", kGood, {"-o", "no/such/folder/out.asm", "prog.asm"},
       "velkar-shorten: no/such/folder/out.asm: cannot make a working folder beside it", ""},
      {"report cannot be written", kGood, {"--report=no/such/report.json", "prog.asm"},
       "velkar-shorten: no/such/report.json: cannot write the report", ""},
      {"no assembler", kGood, {"-i/no/such/folder", "prog.asm"},
       "velkar-shorten: /no/such/folder/MpasmWin: cannot start the assembler", ""},
      {"no processor", "\torg 0\n\tgoto 0\n\tend\n", {"prog.asm"}, "velkar-shorten: prog.asm: does not assemble as given",
       "Error[131]"},
      {"wrong option", kGood, {"-x", "prog.asm"}, "velkar-shorten: -x: no such option", ""},
      // The user's own files are never written, nor the report over the output.
      {"report is the program", kGood, {"--report=prog.asm", "prog.asm"},
       "velkar-shorten: prog.asm: is the program itself, which is never changed: name another report", ""},
      {"output is an included file", kIncluding, {"-o", "sub.inc", "prog.asm"},
       "velkar-shorten: sub.inc: is a file the program includes, which is never changed: name another output", ""},
      {"report is an included file", kIncluding, {"--report=./sub.inc", "prog.asm"},
       "velkar-shorten: ./sub.inc: is a file the program includes", ""},
      {"report is the output", kGood, {"--report=out.asm", "-o", "out.asm", "prog.asm"},
       "velkar-shorten: out.asm: is the output too: name another report", ""},
  };
  for (const Case& c : cases) {
    fs::remove_all(Src());
    fs::create_directory(Src());
    if (c.program != nullptr) WriteFile(Src() + "/prog.asm", c.program);
    if (c.program == kIncluding) WriteFile(Src() + "/sub.inc", kSub);
    const std::vector<std::string> before = Names(Src());
    const RunOutput run = Shorten(c.args);
    EXPECT_EQ(run.result.code, std::string(c.name) == "wrong option" ? 2 : 1) << c.name << "\n" << run.output;
    EXPECT_EQ(LastLine(run.output).rfind(c.lastLine, 0), 0u) << c.name << "\n" << run.output;
    EXPECT_NE(run.output.find(c.alsoSaid), std::string::npos) << c.name << "\n" << run.output;
    EXPECT_EQ(Names(Src()), before) << c.name;
    if (c.program != nullptr) {
      EXPECT_EQ(ReadFile(Src() + "/prog.asm"), c.program) << c.name;
    }
    if (c.program == kIncluding) {
      EXPECT_EQ(ReadFile(Src() + "/sub.inc"), kSub) << c.name;
    }
  }
}

// The engine's own assembly failing (here an assembler that refuses all but the first
// assembly) fails the run as well: nothing is written.
TEST_F(ShortenFailureTest, AFailingAssemblyInsideTheRunWritesNothing) {
  WriteFile(Src() + "/prog.asm", kGood);
  fs::create_directory(work_ / "fake");
  const std::string count = work_ / "count";
  WriteScript(work_ / "fake/MpasmWin", "n=$(cat '" + count + "' 2>/dev/null || echo 0); echo $((n+1)) > '" + count +
                                           "'\n[ \"$n\" -ge 2 ] && exit 7\nexec '" + MpasmWinPath() + "' \"$@\"");
  const RunOutput run = Shorten({"-i" + (work_ / "fake"), "prog.asm"});
  EXPECT_EQ(run.result.code, 1) << run.output;
  EXPECT_EQ(LastLine(run.output).rfind("velkar-shorten: prog.asm: the optimiser failed on the working copy", 0), 0u)
      << run.output;
  EXPECT_EQ(Names(Src()), std::vector<std::string>{"prog.asm"});
}

// A run killed while it waits for the assembler leaves its working folder, locked no more;
// the next run removes it, and nothing else.
TEST_F(ShortenFailureTest, AKilledRunLeavesOnlyWhatTheNextRunRemoves) {
  WriteFile(Src() + "/prog.asm", kGood);
  WriteFile(Src() + "/prog.short.asm.velkar-tmp-kept", "the user's: not the name of a working folder\n");
  fs::create_directory(work_ / "slow");
  WriteScript(work_ / "slow/MpasmWin", "exec sleep 60");
  const pid_t child = ::fork();
  if (child == 0) {
    ::chdir(Src().c_str());
    ::execl(ShortenPath().c_str(), ShortenPath().c_str(), ("-i" + (work_ / "slow")).c_str(), "prog.asm", nullptr);
    ::_exit(127);
  }
  // Wait for the working folder, then kill the run as a crash would.
  bool started = false;
  for (int i = 0; i < 200 && !started; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (const std::string& name : Names(Src()))
      started |= name.find(".velkar-tmp-") != std::string::npos && name != "prog.short.asm.velkar-tmp-kept";
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(started);
  const RunOutput run = Shorten({"-i" + IncludesDir(), "prog.asm"});
  ASSERT_EQ(run.result.code, 0) << run.output;
  EXPECT_EQ(Names(Src()), (std::vector<std::string>{"prog.asm", "prog.short.asm", "prog.short.asm.velkar-tmp-kept"}));
}

}  // namespace
