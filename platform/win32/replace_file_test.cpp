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

}  // namespace
