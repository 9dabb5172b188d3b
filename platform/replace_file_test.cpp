#include "platform/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "platform/file_size_limit.h"
#include "platform/platform_test_support.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> NameSet(const TestTempDir& dir) {
  const std::vector<std::string> names = dir.Names();
  return std::set<std::string>(names.begin(), names.end());
}

TEST(ReplaceFileTest, ReplacesTheTargetWholeKeepingItsPermissions) {
  TestTempDir dir;
  const std::string target = dir.Write("prog.hex", "old");
  ::chmod(target.c_str(), 0640);
  EXPECT_EQ(ReplaceFile(target, std::string("new\0bytes", 9)), 0);
  EXPECT_EQ(TestTempDir::Read(target), std::string("new\0bytes", 9));
  struct stat info;
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(NameSet(dir), std::set<std::string>{"prog.hex"});
}

TEST(ReplaceFileTest, AWriteThatFailsLeavesTheTargetAndNoTemporaryFile) {
  TestTempDir dir;
  const std::string target = dir.Write("prog.hex", "old");
  int error = 0;
  {
    const FileSizeLimit limit(100);
    error = ReplaceFile(target, std::string(1000, 'x'));
  }
  EXPECT_EQ(error, EFBIG);
  EXPECT_EQ(TestTempDir::Read(target), "old");
  EXPECT_EQ(NameSet(dir), std::set<std::string>{"prog.hex"});
  EXPECT_EQ(ReplaceFile(dir.File("no-such-folder/prog.hex"), "x"), ENOENT);
}

// Only what a killed writer left is removed: a temporary file or folder of this target that
// no one holds. Whatever the order the folder lists its entries in.
TEST(RemoveLeftoverTempsTest, RemovesOnlyTheTemporaryFilesNoWriterHolds) {
  TestTempDir dir;
  const std::string target = dir.File("prog.S");
  struct Entry {
    std::string name;
    enum Kind { File, Folder, Link } kind;
    bool removed;
  } entries[] = {
      {"prog.S", Entry::File, false},
      {"prog.S.velkar-tmp-a1B2c3", Entry::File, true},
      {"prog.S.velkar-tmp-000000", Entry::File, true},
      {"prog.S.velkar-tmp-F0ld3r", Entry::Folder, true},
      {"prog.S.velkar-tmp-abc", Entry::File, false},       // not six letters
      {"prog.S.velkar-tmp-abcdefg", Entry::File, false},   // nor seven
      {"prog.S.velkar-tmp-ab.d_f", Entry::File, false},    // nor letters and digits
      {"prog.S.velkar-lock", Entry::File, false},
      {"prog.S.velkar-tmp-L1nk00", Entry::Link, false},     // links are never followed
      {"PROG.S.velkar-tmp-a1B2c3", Entry::File, false},    // another target's
      {"xprog.S.velkar-tmp-a1B2c3", Entry::File, false},
      {".velkar-tmp-a1B2c3", Entry::File, false},          // the short name of a long target
      {"prog.S.velkar-tmp-", Entry::File, false},
  };
  for (const Entry& entry : entries) {
    const std::string path = dir.File(entry.name);
    if (entry.kind == Entry::File) dir.Write(entry.name, "text");
    if (entry.kind == Entry::Folder) {
      fs::create_directory(path);
      dir.Write(entry.name + "/out.lst", "text");
      fs::create_symlink("/nonexistent", path + "/out.hex");
      // A run's folders inside, a link to a folder outside: removed, never followed.
      fs::create_directories(path + "/engine/prog.S.velkar-tmp-Inner0");
      dir.Write(entry.name + "/engine/prog.S.velkar-tmp-Inner0/prog.lst", "text");
      fs::create_directory_symlink(dir.Path(), path + "/engine/outside");
    }
    if (entry.kind == Entry::Link) fs::create_symlink(dir.File("prog.S"), path);
  }
  // A writer alive now: its file and its folder stay.
  std::string heldFile;
  std::string heldFolder;
  const int fileFd = CreateTempBeside(target, heldFile);
  const int folderFd = CreateTempFolderBeside(target, heldFolder);
  ASSERT_GE(fileFd, 0);
  ASSERT_GE(folderFd, 0);

  RemoveLeftoverTemps(target);

  std::set<std::string> expected = {fs::path(heldFile).filename().string(), fs::path(heldFolder).filename().string()};
  for (const Entry& entry : entries)
    if (!entry.removed) expected.insert(entry.name);
  EXPECT_EQ(NameSet(dir), expected);
  ::close(fileFd);
  ::close(folderFd);
  // Once their writer has gone, they are leftovers too.
  RemoveLeftoverTemps(target);
  EXPECT_FALSE(fs::exists(heldFile));
  EXPECT_FALSE(fs::exists(heldFolder));
}

TEST(RemoveLeftoverTempsTest, ATargetNameTooLongForTheMarkUsesTheShortName) {
  TestTempDir dir;
  const std::string target = dir.File(std::string(250, 'p') + ".LST");
  std::string temp;
  const int fd = CreateTempBeside(target, temp);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(fs::path(temp).parent_path(), fs::path(dir.Path()));
  EXPECT_EQ(fs::path(temp).filename().string().rfind(".velkar-tmp-", 0), 0u);
  ::close(fd);
  dir.Write("prog.S.velkar-tmp-a1B2c3", "another target's");
  RemoveLeftoverTemps(target);
  EXPECT_EQ(NameSet(dir), std::set<std::string>{"prog.S.velkar-tmp-a1B2c3"});
}

}  // namespace
