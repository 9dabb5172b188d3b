// The disk filling at each step of a level-3 run, through the real program, our MpasmWin and
// gpasm, on a small file system of its own: the run either completes with the files a run on
// a roomy disk leaves, or fails saying which file could not be written, its source and listing
// as they were and the assembler's files whole.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

using namespace e2e;

constexpr unsigned long DiskBytes = 512 * 1024;

class DiskFullTest : public ToolchainTest {
 protected:
  void SetUp() override {
    ToolchainTest::SetUp();
    if (IsSkipped()) return;
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system to fill needs root";
    disk_ = folder_ / "disk";
    fs::create_directory(disk_);
    const std::string options = "size=" + std::to_string(DiskBytes);
    if (::mount("tmpfs", disk_.c_str(), "tmpfs", 0, options.c_str()) != 0)
      GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) ::umount2(disk_.c_str(), MNT_DETACH);
  }

  unsigned long long FreeBytes() const {
    struct statvfs info;
    ::statvfs(disk_.c_str(), &info);
    return static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
  }

  // Fills the disk up to `free` bytes left.
  void Fill(unsigned long long free) {
    const int fd = ::open((disk_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    while (FreeBytes() > free) {
      const std::size_t size = std::min<unsigned long long>(block.size(), FreeBytes() - free);
      if (::write(fd, block.data(), size) <= 0) break;
    }
    ::close(fd);
  }

  TempFolder folder_;
  std::string disk_;
  bool mounted_ = false;
};

TEST_F(DiskFullTest, EachStepThatFindsTheDiskFullFailsSayingSoAndLeavesWholeFiles) {
  // The build works in a folder of the small disk, recorded there while the disk is roomy:
  // the listing and the cod file name the folder they were made in.
  const std::string build = disk_ + "/build";
  const std::string kept = disk_ + "/kept";
  fs::create_directory(build);
  const RunStages stages = RecordRunStages(build, "bit_flags");
  ASSERT_FALSE(stages.final.empty()) << "the run on a roomy disk failed";
  TempFolder inputs;
  ASSERT_TRUE(FirstAssembly(build, "bit_flags").result.Succeeded());
  for (const std::string& name : kBuildFiles) fs::copy_file(build + "/" + name, inputs / name);

  // "velkar-optimiser: FILE: ..." or MpasmWin's "MpasmWin: FILE: cannot write: ..."
  const std::regex noSpace("(velkar-optimiser|MpasmWin): " + build + "/([^:]+): .*No space left on device");
  const std::string putBack =
      "; prog.S and prog.LST are as they were, the source the run wrote is kept as prog.S.failed";
  std::set<std::string> failures;  // the file that had no room, and whether the run had written
  int completed = 0;
  // From no room at all, a page more each time, until the run has room enough twice. The
  // first assembly's files are kept by second links, so that replacing one frees no room:
  // the room left shrinks with every file the run writes, and each write in turn is the
  // one that finds the disk full.
  for (unsigned long long free = 0; free <= DiskBytes / 2 && completed < 2; free += 4096) {
    const std::string at = std::to_string(free) + " bytes free";
    for (const std::string& folder : {build, kept}) {
      fs::remove_all(folder);
      fs::create_directory(folder);
    }
    for (const std::string& name : kBuildFiles) {
      fs::copy_file(inputs / name, build + "/" + name);
      fs::create_hard_link(build + "/" + name, kept + "/" + name);
    }
    Fill(free);
    const RunOutput run = RunProcessOutput(OptimiserPath(), {"-l3", build + "/prog.LST"});
    fs::remove(disk_ + "/filler");
    if (run.result.Succeeded()) {
      ++completed;
      EXPECT_EQ(ComparableFiles(build), stages.final) << at << ": a run that exits 0 leaves what a roomy run leaves";
      EXPECT_EQ(run.output, "") << at;
    } else {
      completed = 0;
      EXPECT_EQ(run.result.ending, ProcessResult::Ending::Exited) << at;
      EXPECT_EQ(run.result.code, 1) << at;
      const std::vector<std::string> lines = Lines(run.output);
      ASSERT_FALSE(lines.empty()) << at;
      EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                              [](const std::string& line) { return line.rfind("velkar-optimiser: ", 0) == 0; }),
                1)
          << at << ": " << run.output;
      EXPECT_EQ(lines.back().rfind("velkar-optimiser: " + build + "/", 0), 0u) << at << ": " << run.output;
      std::smatch match;
      const bool said = std::regex_search(run.output, match, noSpace);
      EXPECT_TRUE(said) << at << ": " << run.output;
      // Putting back takes no room: the source and the listing are the first assembly's, and
      // the source the run wrote, when it got that far, is whole beside them.
      for (const char* name : {"prog.S", "prog.LST"})
        EXPECT_EQ(ReadFile(build + "/" + name), ReadFile(inputs / name)) << at << ": " << name;
      const bool wrote = fs::exists(build + "/prog.S.failed");
      if (wrote) {
        EXPECT_TRUE(stages.Allowed("prog.S", ReadFile(build + "/prog.S.failed"))) << at;
      }
      EXPECT_EQ(lines.back().ends_with(putBack), wrote) << at << ": " << run.output;
      if (said) failures.insert(match.str(2) + (wrote ? ", put back" : ""));
    }
    // Failed or not, every file is whole and nothing temporary is left.
    EXPECT_EQ(StrayStates(build, stages, [](const std::string& name) { return name == "prog.S.failed"; }), "") << at;
  }
  EXPECT_EQ(completed, 2) << "the run never had room enough";
  // The disk filled at the optimiser's steps and at the assembler's: at the first source, with
  // nothing written yet; at the assembler's files and the second source; at the listings the
  // assembler and the tidy-up write.
  EXPECT_EQ(failures, (std::set<std::string>{"prog.S", "prog.S, put back", "prog.hex, put back",
                                             "prog.cod, put back", "prog.LST, put back"}));
}

}  // namespace
