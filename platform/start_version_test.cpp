#include "platform/start_version.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "platform/file_size_limit.h"
#include "platform/platform_test_support.h"
#include "platform/replace_file.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> NameSet(const TestTempDir& dir) {
  const std::vector<std::string> names = dir.Names();
  return std::set<std::string>(names.begin(), names.end());
}

ino_t InodeOf(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// What a run may do to a file between its start and its failure, and what putting back then
// leaves: the start bytes (or no file), and the run's last version beside them where it differs.
TEST(StartVersionTest, PutsTheStartVersionBackAndKeepsWhatTheRunLeftWhereItDiffers) {
  struct Case {
    const char* name;
    const char* start;  // null: no file at the start
    std::function<void(const std::string&)> run;
    bool replaced;
    const char* failed;  // what is kept as prog.S.failed; null: nothing
  } cases[] = {
      {"untouched", "old\r\n", [](const std::string&) {}, false, nullptr},
      {"rewritten", "old\r\n", [](const std::string& t) { ReplaceFile(t, "new\r\n"); }, true, "new\r\n"},
      {"rewritten twice", "old\r\n",
       [](const std::string& t) {
         ReplaceFile(t, "first\r\n");
         ReplaceFile(t, "second\r\n");
       },
       true, "second\r\n"},
      {"rewritten with the same bytes", "old\r\n", [](const std::string& t) { ReplaceFile(t, "old\r\n"); }, true,
       nullptr},
      {"removed", "old\r\n", [](const std::string& t) { fs::remove(t); }, true, nullptr},
      {"made where there was none", nullptr, [](const std::string& t) { ReplaceFile(t, "new\r\n"); }, true, "new\r\n"},
      {"none before or after", nullptr, [](const std::string&) {}, false, nullptr},
  };
  for (const Case& c : cases) {
    TestTempDir dir;
    const std::string target = dir / "prog.S";
    if (c.start != nullptr) dir.Write("prog.S", c.start);
    dir.Write("prog.S.failed", "an older run's");
    const ino_t startInode = InodeOf(target);
    {
      StartVersion version;
      ASSERT_EQ(version.Keep(target), 0) << c.name;
      c.run(target);
      EXPECT_EQ(version.Replaced(), c.replaced) << c.name;
      bool kept = true;
      EXPECT_EQ(version.KeepCurrentAs(dir / "prog.S.failed", kept), 0) << c.name;
      EXPECT_EQ(kept, c.failed != nullptr) << c.name;
      EXPECT_EQ(version.PutBack(), 0) << c.name;
    }
    EXPECT_EQ(TestTempDir::Read(dir / "prog.S.failed"), c.failed != nullptr ? c.failed : "an older run's") << c.name;
    if (c.start == nullptr) {
      EXPECT_EQ(NameSet(dir), std::set<std::string>{"prog.S.failed"}) << c.name;
      continue;
    }
    EXPECT_EQ(TestTempDir::Read(target), c.start) << c.name;
    // The very file the run started with: its times stay, and a build tool sees no change.
    EXPECT_EQ(InodeOf(target), startInode) << c.name;
    EXPECT_EQ(NameSet(dir), (std::set<std::string>{"prog.S", "prog.S.failed"})) << c.name;
  }
}

// The kept version is a second name: keeping, keeping the run's version and putting back
// write no byte, so a full disk stops none of them.
TEST(StartVersionTest, NeedsNoRoomWhereTheFileSystemHasLinks) {
  TestTempDir dir;
  const std::string target = dir.Write("prog.LST", "the first listing");
  StartVersion version;
  {
    const FileSizeLimit noRoom(0);
    ASSERT_EQ(version.Keep(target), 0);
  }
  ASSERT_EQ(ReplaceFile(target, "the run's listing"), 0);
  const FileSizeLimit noRoom(0);
  bool kept = false;
  EXPECT_EQ(version.KeepCurrentAs(dir / "prog.LST.failed", kept), 0);
  EXPECT_TRUE(kept);
  EXPECT_EQ(version.PutBack(), 0);
  EXPECT_EQ(TestTempDir::Read(target), "the first listing");
  EXPECT_EQ(TestTempDir::Read(dir / "prog.LST.failed"), "the run's listing");
}

// A symbolic link has no second name a lock can hold: its bytes are copied, and put back.
TEST(StartVersionTest, ASymbolicLinkIsKeptAsACopy) {
  TestTempDir dir;
  dir.Write("compiler.S", "the compiler's\r\n");
  const std::string target = dir / "prog.S";
  fs::create_symlink(dir / "compiler.S", target);
  StartVersion version;
  ASSERT_EQ(version.Keep(target), 0);
  ASSERT_EQ(ReplaceFile(target, "rewritten\r\n"), 0);
  EXPECT_TRUE(version.Replaced());
  EXPECT_EQ(version.PutBack(), 0);
  EXPECT_EQ(TestTempDir::Read(target), "the compiler's\r\n");
  EXPECT_EQ(TestTempDir::Read(dir / "compiler.S"), "the compiler's\r\n");
  EXPECT_EQ(NameSet(dir), (std::set<std::string>{"compiler.S", "prog.S"}));
}

TEST(StartVersionTest, AFolderIsNotKeptNorPutBack) {
  TestTempDir dir;
  fs::create_directory(dir / "prog.S");
  StartVersion version;
  EXPECT_EQ(version.Keep(dir / "prog.S"), 0);
  EXPECT_FALSE(version.Replaced());
  EXPECT_EQ(version.PutBack(), 0);
  EXPECT_EQ(NameSet(dir), std::set<std::string>{"prog.S"});
}

// A run killed while it keeps its start versions leaves their names behind; they are its
// temporary files, which the next run removes before it keeps its own (the lock is on the
// file, so its own would hold every name of the file), and the files themselves stay.
TEST(StartVersionTest, WhatAKilledRunKeptIsALeftoverForTheNextRun) {
  TestTempDir dir;
  const std::string target = dir.Write("prog.S", "the source");
  const pid_t child = ::fork();
  if (child == 0) {
    StartVersion version;
    version.Keep(target);
    ::_exit(0);  // no destructor runs: as if killed
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_EQ(dir.Names().size(), 2u) << "the killed run's second name";
  RemoveLeftoverTemps(target);
  EXPECT_EQ(NameSet(dir), std::set<std::string>{"prog.S"});
  EXPECT_EQ(TestTempDir::Read(target), "the source");
}

}  // namespace
