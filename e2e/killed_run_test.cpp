// A run killed with SIGKILL at any moment, through the real program, our MpasmWin and gpasm:
// no file is left half written, no assembler goes on writing, and the next build ends as a
// build on an untouched folder does.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;

// Starts the optimiser on folder/prog.LST at level 3 with the assembler of `includes` without
// waiting for it; its output goes to `capture`.
pid_t StartOptimiser(const std::string& folder, const std::string& includes, const std::string& capture) {
  const std::string program = OptimiserPath();
  const std::string level = "-l3";
  const std::string assembler = "-i" + includes;
  const std::string listing = folder + "/prog.LST";
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::FILE* out = std::freopen(capture.c_str(), "w", stderr);
    if (out != nullptr) ::dup2(STDERR_FILENO, STDOUT_FILENO);
    const char* argv[] = {program.c_str(), level.c_str(), assembler.c_str(), listing.c_str(), nullptr};
    ::execv(program.c_str(), const_cast<char* const*>(argv));
    ::_exit(127);
  }
  return pid;
}

struct Process {
  int pid;
  std::string commandLine;
  bool dying;  // ending, or a kill is pending
  int parent;
};

// A process that ends while one of its files is read fails the read (ESRCH), which the
// stream reports by throwing: the process is gone, as an empty file tells the callers.
std::string ReadProcFile(const std::string& path) {
  try {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    return std::string();
  }
}

// A task that has taken its kill is past its signals but not yet a zombie while the kernel
// tears it down: the flags of /proc/PID/stat (the ninth field) then hold PF_EXITING.
bool Exiting(const std::string& stat) {
  constexpr unsigned long ExitingFlag = 0x4;
  const std::size_t name = stat.rfind(')');
  if (name == std::string::npos) return false;
  std::istringstream fields(stat.substr(name + 1));
  std::string field;
  for (int i = 3; i <= 8 && fields >> field; ++i) {
  }
  unsigned long flags = 0;
  return fields >> flags && (flags & ExitingFlag) != 0;
}

bool KillPending(const std::string& status, const std::string& field) {
  const std::size_t at = status.find(field + ":\t");
  return at != std::string::npos && (std::stoull(status.substr(at + field.size() + 2, 16), nullptr, 16) & (1ull << (SIGKILL - 1)));
}

// The processes whose command line names `folder`: the optimiser's assemblers and their gpasm.
std::vector<Process> ProcessesNaming(const std::string& folder) {
  std::vector<Process> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string commandLine = ReadProcFile(entry.path().string() + "/cmdline");
    std::replace(commandLine.begin(), commandLine.end(), '\0', ' ');
    if (commandLine.find(folder) == std::string::npos) continue;
    const std::string status = ReadProcFile(entry.path().string() + "/status");
    if (status.empty()) continue;  // gone meanwhile
    Process process{std::stoi(name), commandLine, false, 0};
    const std::size_t state = status.find("State:\t");
    process.dying = (state != std::string::npos && (status[state + 7] == 'Z' || status[state + 7] == 'X')) ||
                    KillPending(status, "SigPnd") || KillPending(status, "ShdPnd") ||
                    Exiting(ReadProcFile(entry.path().string() + "/stat"));
    const std::size_t parent = status.find("PPid:\t");
    if (parent != std::string::npos) process.parent = std::stoi(status.substr(parent + 6));
    found.push_back(process);
  }
  return found;
}

// Alive and not dying, nor the child of a process that is dying, nor a child not yet past
// its start.
std::set<int> LookingAlive(const std::vector<Process>& processes) {
  std::set<int> alive;
  for (const Process& process : processes) {
    const bool childOfDying =
        std::any_of(processes.begin(), processes.end(), [&](const Process& p) { return p.pid == process.parent; });
    const bool notYetStarted = process.commandLine.rfind(OptimiserPath(), 0) == 0;
    if (!process.dying && !childOfDying && !notYetStarted) alive.insert(process.pid);
  }
  return alive;
}

// Right after the optimiser died, every process it started is dying with it, and soon none
// is left. A task caught between taking its kill and being marked as exiting looks alive
// for a moment, so a process counts as left running only when it looks alive in snapshots
// over 10 ms, well within the run of an assembler that nothing killed.
std::string AssemblersLeftRunning(const std::string& folder) {
  const std::vector<Process> first = ProcessesNaming(folder);
  std::set<int> alive = LookingAlive(first);
  for (int snapshot = 0; snapshot < 10 && !alive.empty(); ++snapshot) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::set<int> still = LookingAlive(ProcessesNaming(folder));
    std::set<int> both;
    for (int pid : alive)
      if (still.count(pid) != 0) both.insert(pid);
    alive = both;
  }
  std::string wrong;
  for (const Process& process : first)
    if (alive.count(process.pid) != 0) wrong += "still running: " + process.commandLine + "; ";
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < deadline) {
    // A zombie's command line reads empty: it is no longer found.
    if (ProcessesNaming(folder).empty()) return wrong;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (const Process& process : ProcessesNaming(folder)) wrong += "never ended: " + process.commandLine + "; ";
  return wrong;
}

// The runs killed: runs that complete, and runs whose second assembly fails, so that kills
// also land while a failed run puts its source and listing back.
enum class RunKind { Completing, FailingAtSecondAssembly };
void PrintTo(RunKind kind, std::ostream* out) {
  *out << (kind == RunKind::Completing ? "completing" : "failing at the second assembly");
}

class KilledAtAnyMomentTest : public ToolchainTestOf<::testing::TestWithParam<RunKind>> {
 protected:
  // Our MpasmWin behind a script that counts its calls and, for the failing runs, fails the
  // second without running it. Otherwise it becomes MpasmWin (exec), which dies with the
  // optimiser as the assembler does.
  void SetUp() override {
    ToolchainTestOf::SetUp();
    fs::create_directory(scratch_ / "Includes");
    WriteScript(scratch_ / "Includes/MpasmWin", "echo >> \"" + Calls() + "\"\n" +
                (Failing() ? "[ \"$(wc -l < \"" + Calls() + "\")\" -ge 2 ] && exit 1\n" : "") +
                "exec \"" + MpasmWinPath() + "\" \"$@\"");
  }
  std::string Includes() const { return scratch_ / "Includes"; }
  std::string Calls() const { return scratch_ / "calls"; }
  bool Failing() const { return GetParam() == RunKind::FailingAtSecondAssembly; }

  TempFolder scratch_;
};

TEST_P(KilledAtAnyMomentTest, AKilledRunLeavesWholeFilesAndTheNextBuildEndsAsOnAnUntouchedFolder) {
  // Every run works in one folder: the listing and the cod file name it.
  TempFolder folder;
  const RunStages stages = RecordRunStages(folder.Path(), "bit_flags");
  ASSERT_FALSE(stages.final.empty()) << "the run on a roomy disk failed";
  ASSERT_GE(stages.states.at("prog.S").size(), 3u) << "original, rewritten, final";
  const auto start = [&](const std::string& capture) {
    fs::remove(Calls());
    return StartOptimiser(folder.Path(), Includes(), capture);
  };
  // A failed run's source and listing are the first assembly's, the source it wrote beside.
  const auto failedRunLeft = [&]() {
    std::string wrong;
    for (const char* name : {"prog.S", "prog.LST"})
      if (Comparable(name, ReadFile(folder / name)) != stages.first.at(name))
        wrong += std::string(name) + " not put back; ";
    if (!stages.Allowed("prog.S", ReadFile(folder / "prog.S.failed")))
      wrong += "prog.S.failed is no source the run wrote";
    return wrong;
  };

  // How long one run takes here (gpasm twice), the quickest of three on a shared machine;
  // the kills spread from 0 to a little past it. Unkilled, a failed run changed nothing.
  auto quickest = Clock::duration::max();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(FirstAssembly(folder.Path(), "bit_flags").result.Succeeded());
    TempFolder captures;
    const auto begin = Clock::now();
    int status = 0;
    ::waitpid(start(captures / "run"), &status, 0);
    quickest = std::min(quickest, Clock::now() - begin);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (Failing() ? 1 : 0)) << ReadFile(captures / "run");
    if (Failing()) {
      EXPECT_EQ(failedRunLeft(), "");
    }
  }
  constexpr int Moments = 32;
  const auto span = quickest * 6 / 5;
  int killed = 0;
  for (int moment = 0; moment < Moments; ++moment) {
    const auto delay = span * moment / (Moments - 1);
    const std::string at = "kill after " + std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(delay).count()) + " us";
    for (const auto& entry : fs::directory_iterator(folder.Path())) fs::remove_all(entry.path());
    TempFolder captures;
    ASSERT_TRUE(FirstAssembly(folder.Path(), "bit_flags").result.Succeeded()) << at;

    const pid_t pid = start(captures / "run");
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const std::string left = AssemblersLeftRunning(folder.Path());
    EXPECT_EQ(left, "") << at;
    if (WIFSIGNALED(status)) {
      ++killed;
      // Killed while putting back, a failed run may have kept the source it wrote already.
      const auto leftover = [&](const std::string& name) {
        return IsRunLeftover(name) || (name == "prog.S.failed" && stages.Allowed("prog.S", ReadFile(folder / name)));
      };
      EXPECT_EQ(StrayStates(folder.Path(), stages, leftover), "") << at;
    } else if (Failing()) {
      // The run was over before the kill: it failed, and changed nothing.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << at << ": " << ReadFile(captures / "run");
      EXPECT_EQ(failedRunLeft(), "") << at;
    } else {
      // The run was over before the kill: it completed, with the roomy run's files.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << at << ": " << ReadFile(captures / "run");
      EXPECT_EQ(ComparableFiles(folder.Path()), stages.final) << at;
    }

    // The next build: the compiler writes the source, the first assembly, the run (with the
    // assembler that fails no assembly). An older prog.S.failed stays as it was.
    const bool hadFailed = fs::exists(folder / "prog.S.failed");
    ASSERT_TRUE(FirstAssembly(folder.Path(), "bit_flags").result.Succeeded()) << at;
    const RunOutput next = RunProgram(captures, OptimiserPath(), {"-l3", folder / "prog.LST"});
    EXPECT_TRUE(next.result.Succeeded()) << at << ": " << next.output;
    EXPECT_EQ(next.output, "") << at;
    EXPECT_EQ(ComparableFiles(folder.Path()), stages.final) << at;
    std::vector<std::string> names = folder.Names();
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = kBuildFiles;
    if (hadFailed) expected.push_back("prog.S.failed");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected) << at << ": a leftover stayed";
  }
  // Many moments fall inside a run: the test killed runs, not only finished ones.
  EXPECT_GE(killed, Moments / 4);
}

INSTANTIATE_TEST_SUITE_P(Runs, KilledAtAnyMomentTest,
                         ::testing::Values(RunKind::Completing, RunKind::FailingAtSecondAssembly),
                         [](const ::testing::TestParamInfo<RunKind>& info) {
                           return info.param == RunKind::Completing ? "Completing" : "FailingAtSecondAssembly";
                         });

class KilledRunTest : public ToolchainTest {};

// What a killed run left beside the source and the listing (its temporary files, MpasmWin's
// temporary folder) is removed by the next run, which holds the listing: nothing else of
// that look is touched, nor anything another process still holds.
TEST_F(KilledRunTest, TheNextRunRemovesWhatAKilledRunLeft) {
  TempFolder folder;
  ASSERT_TRUE(FirstAssembly(folder.Path(), "bit_flags").result.Succeeded());
  const std::vector<std::string> leftovers = {"prog.S.velkar-tmp-a1B2c3", "prog.LST.velkar-tmp-Z9y8X7"};
  for (const std::string& name : leftovers) WriteFile(folder / name, "half a file");
  fs::create_directory(folder / "prog.S.velkar-tmp-F0ld3r");
  fs::create_symlink("/proc/1/fd/3", folder / "prog.S.velkar-tmp-F0ld3r/out.lst");
  const std::vector<std::string> users = {"prog.S.velkar-tmp-mine", "prog.S.backup", "prog.LST.velkar-tmp-1234567"};
  for (const std::string& name : users) WriteFile(folder / name, "the user's");
  // The stand-in assembler sees what the optimiser left for it.
  fs::create_directory(folder / "Includes");
  WriteScript(folder / "Includes/MpasmWin", "ls \"" + folder.Path() + "\" > \"" + (folder / "seen") + "\"");
  const RunOutput run = RunProgram(folder, OptimiserPath(), {"-l1", "-i" + (folder / "Includes"), folder / "prog.LST"});
  EXPECT_TRUE(run.result.Succeeded()) << run.output;
  const std::vector<std::string> seen = Lines(ReadFile(folder / "seen"));
  for (const std::string& name : leftovers) EXPECT_FALSE(HasLine(seen, name)) << name;
  EXPECT_FALSE(HasLine(seen, "prog.S.velkar-tmp-F0ld3r"));
  for (const std::string& name : users) EXPECT_EQ(ReadFile(folder / name), "the user's") << name;
}

}  // namespace
