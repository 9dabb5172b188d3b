// Temporary files on Windows: a writer's open file or folder is its lock, and the next run
// removes only what no writer holds and what carries exactly our mark and six letters.
#include "platform/replace_file.h"

#include <gtest/gtest.h>
#include <io.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/platform_test_support.h"
#include "platform/start_version.h"

namespace {

namespace fs = std::filesystem;

TEST(WindowsTempFiles, TheNextRunRemovesOnlyWhatNoWriterHolds) {
  TestTempDir dir;
  const std::string target = dir / "prog.S";
  std::string held;
  const int heldFd = CreateTempBeside(target, held);
  ASSERT_GE(heldFd, 0);
  std::string left;
  const int leftFd = CreateTempBeside(target, left);
  ASSERT_GE(leftFd, 0);
  ::_close(leftFd);  // its writer is gone
  std::string heldFolder;
  const int folderFd = CreateTempFolderBeside(target, heldFolder);
  ASSERT_GE(folderFd, 0);
  std::string leftFolder;
  const int leftFolderFd = CreateTempFolderBeside(target, leftFolder);
  ASSERT_GE(leftFolderFd, 0);
  dir.Write(fs::path(leftFolder).filename().string() + "/out.lst", "x");
  ::_close(leftFolderFd);
  for (const char* lookAlike : {"prog.S.velkar-tmp-mine", "prog.S.velkar-tmp-abcdefg", "prog.S"})
    dir.Write(lookAlike, "");

  RemoveLeftoverTemps(target);

  const std::vector<std::string> names = dir.Names();
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
            (std::set<std::string>{fs::path(held).filename().string(), fs::path(heldFolder).filename().string(),
                                   "prog.S.velkar-tmp-mine", "prog.S.velkar-tmp-abcdefg", "prog.S"}));
  ::_close(heldFd);
  ::_close(folderFd);
}

// Here a start version is a copy, held open as a writer holds its temporary file: the next
// run leaves it alone while the run lives, and putting it back gives the start bytes.
TEST(WindowsStartVersion, KeepsACopyAndPutsItBack) {
  TestTempDir dir;
  const std::string target = dir.Write("prog.S", "the compiler's\r\n");
  {
    StartVersion version;
    ASSERT_EQ(version.Keep(target), 0);
    RemoveLeftoverTemps(target);
    EXPECT_EQ(dir.Names().size(), 2u) << "the copy is held";
    ASSERT_EQ(ReplaceFile(target, "rewritten\r\n"), 0);
    EXPECT_TRUE(version.Replaced());
    bool kept = false;
    EXPECT_EQ(version.KeepCurrentAs(dir / "prog.S.failed", kept), 0);
    EXPECT_TRUE(kept);
    EXPECT_EQ(version.PutBack(), 0);
  }
  EXPECT_EQ(TestTempDir::Read(target), "the compiler's\r\n");
  EXPECT_EQ(TestTempDir::Read(dir / "prog.S.failed"), "rewritten\r\n");
  const std::vector<std::string> names = dir.Names();
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{"prog.S", "prog.S.failed"}));
}

}  // namespace
