// Included files found where gpasm 1.4 finds them and numbered as it numbers their lines.
#include "tools/mpasmwin/include_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform_test_support.h"

namespace {

TEST(IncludeFilesTest, NumbersLinesAsGpasmDoes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"LF", "A EQU 1\n\n    NOP\n", {"A EQU 1", "", "    NOP"}},
      {"CR LF (gpasm drops the CR)", "A EQU 1\r\n\r\n\tNOP\t;x\r\n", {"A EQU 1", "", "\tNOP\t;x"}},
      {"no line feed after the last line", "A EQU 1\n; last", {"A EQU 1", "; last"}},
      {"blank lines at the end", "A EQU 1\n\n\n", {"A EQU 1", "", ""}},
      {"empty file", "", {}},
      {"a CR alone ends no line", "A\rB\n", {"A\rB"}},
  };
  TestTempDir dir;
  for (const Case& c : cases) {
    std::vector<std::string> lines = {"left over"};
    ASSERT_TRUE(ReadGpasmLines(dir.Write("f.inc", c.bytes), lines)) << c.name;
    EXPECT_EQ(lines, c.lines) << c.name;
  }
  std::vector<std::string> lines;
  EXPECT_FALSE(ReadGpasmLines(dir.File("missing.inc"), lines));
  EXPECT_FALSE(ReadGpasmLines(dir.Path(), lines)) << "a folder is no file";
}

TEST(IncludeFilesTest, ReadsTheDefaultHeaderFolderFromGpasmsUsage) {
  struct Case {
    const char* usage;
    const char* folder;
  } cases[] = {
      {"  -w [0|1|2], --warning [0|1|2]  Set message level. [0]\n\nDefault header file path /usr/share/gputils/header\n\n"
       "Report bugs to:\n",
       "/usr/share/gputils/header"},
      {"Default header file path /opt/gputils/share/header  \r\n", "/opt/gputils/share/header"},
      {"Usage: gpasm [options] file\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DefaultHeaderFolder(c.usage), c.folder) << "[" << c.usage << "]";
}

// gputils installs gpasm in <prefix>/bin and its headers in <prefix>/share/gputils/header; a
// link to gpasm elsewhere leads to the same folder. Without that folder gpasm is asked.
TEST(IncludeFilesTest, FindsTheInstallationsHeaderFolderBesideGpasm) {
  TestTempDir dir;
  namespace fs = std::filesystem;
  for (const char* folder : {"usr/bin", "usr/share/gputils/header", "links", "bare/bin", "elsewhere"})
    fs::create_directories(dir.File(folder));
  for (const char* program : {"usr/bin/gpasm", "bare/bin/gpasm", "elsewhere/gpasm"}) dir.Write(program, "");
  fs::create_symlink(dir.File("usr/bin/gpasm"), dir.File("links/gpasm"));
  const std::string header = fs::canonical(dir.File("usr/share/gputils/header")).string();
  EXPECT_EQ(InstalledHeaderFolder(dir.File("usr/bin/gpasm")), header);
  EXPECT_EQ(InstalledHeaderFolder(dir.File("links/gpasm")), header);
  EXPECT_EQ(InstalledHeaderFolder(dir.File("bare/bin/gpasm")), "");
  EXPECT_EQ(InstalledHeaderFolder(dir.File("elsewhere/gpasm")), "");
  EXPECT_EQ(InstalledHeaderFolder(dir.File("missing/bin/gpasm")), "");
}

// Runs in a folder of its own: gpasm opens a name as written from the folder it runs in.
class IncludedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.Path());
    for (const char* folder : {"run", "run/sub", "headers", "more"}) std::filesystem::create_directory(dir_.File(folder));
    std::filesystem::current_path(dir_.File("run"));
  }
  void TearDown() override { std::filesystem::current_path(saved_); }

  IncludedFiles Files() {
    return IncludedFiles([this] {
      ++asked_;
      return std::vector<std::string>{dir_.File("headers"), dir_.File("more")};
    });
  }
  void Write(const std::string& path, const std::string& text) { dir_.Write(path, text); }

  TestTempDir dir_;
  std::filesystem::path saved_;
  int asked_ = 0;
};

TEST_F(IncludedFilesTest, FindsAFileWhereGpasmFindsIt) {
  Write("run/here.inc", "");
  Write("run/Mixed.inc", "");
  Write("run/sub/deep.inc", "");
  Write("run/low.inc", "");
  Write("headers/p18f452.inc", "");
  Write("headers/here.inc", "");
  Write("headers/Q.INC", "");
  Write("more/q.inc", "");
  Write("more/only.inc", "");
  Write("more/sub.inc", "");
  Write("headers/lower.inc", "");
  Write("more/LOWER.INC", "");
  struct Case {
    std::string name;
    std::string found;  // "": not found
  } cases[] = {
      {"here.inc", "here.inc"},                  // the folder gpasm runs in comes first
      {"Mixed.inc", "Mixed.inc"},
      {"sub/deep.inc", "sub/deep.inc"},
      {"p18f452.inc", dir_.File("headers") + "/p18f452.inc"},
      {"only.inc", dir_.File("more") + "/only.inc"},  // every search folder, in order
      {"Q.INC", dir_.File("headers") + "/Q.INC"},
      {"LOWER.INC", dir_.File("more") + "/LOWER.INC"},  // as written in every folder before lower case
      {"P18F452.INC", dir_.File("headers") + "/p18f452.inc"},  // lower case in the search folders
      {"Only.Inc", dir_.File("more") + "/only.inc"},
      {"LOW.INC", ""},        // never lower case in the folder gpasm runs in
      {"MIXED.INC", ""},
      {"sub/sub.inc", ""},    // a name with a folder is not searched for
      {"SUB/DEEP.INC", ""},
      {"headers/p18f452.inc", ""},
      {"missing.inc", ""},
      {"sub", ""},            // a folder is no file
      {dir_.File("more") + "/only.inc", dir_.File("more") + "/only.inc"},
  };
  IncludedFiles files = Files();
  for (const Case& c : cases) EXPECT_EQ(files.Find(c.name), c.found) << c.name;
  EXPECT_EQ(asked_, 1) << "the search folders are asked for once";
}

TEST_F(IncludedFilesTest, AsksForTheSearchFoldersOnlyWhenNeeded) {
  Write("run/here.inc", "HERE EQU 1\n");
  IncludedFiles files = Files();
  ASSERT_NE(files.Lines("here.inc"), nullptr);
  EXPECT_EQ(*files.Lines("here.inc"), std::vector<std::string>{"HERE EQU 1"});
  EXPECT_EQ(files.Lines("sub/none.inc"), nullptr);
  EXPECT_EQ(asked_, 0) << "found in the folder gpasm runs in, or named with a folder";
  EXPECT_EQ(files.Lines("none.inc"), nullptr);
  EXPECT_EQ(asked_, 1);
}

}  // namespace
