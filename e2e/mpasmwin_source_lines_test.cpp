// Our MpasmWin over the real gpasm: the program part of the listing holds each line of the
// main source once, in order, and no other source line (nothing of an included file, of a
// macro's expansion or of a WHILE loop's further passes), whatever NOLIST says.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

using namespace e2e;

// The main source: two macros (one with a label in its body), the processor header, a file
// of the program's own, code between NOLIST and LIST, tabs. Its line 4 reads like line 4 of
// defs.inc, which gpasm lists while the main file's line 4 is the next to come.
const std::vector<std::string> kMain = {
    " LIST  P = 18F452, R = DEC",
    "#include <p18f452.inc>",
    "#include \"defs.inc\"",
    "",
    "BUMP MACRO",
    "    INCF COUNT,F,0",
    "    ENDM",
    "SETUP MACRO",
    "SETUP_AT EQU $",
    "    CLRF COUNT,0",
    "    ENDM",
    "    ORG 0",
    "    SETUP",
    "    NOLIST",
    "    BUMP",
    "HIDDEN EQU $",
    "    LIST",
    "\tBUMP\t\t; tabs",
    "    CALL SUB1",
    "    MOVLW LONG",
    "    END",
};

// A nested include, an include in a false IF branch of a file gpasm does not find, a line
// longer than a listing line, a data directive with further object code, a WHILE loop and a
// NOLIST of its own.
const std::vector<std::string> kDefs = {
    "; defs.inc: the program's RAM and a subroutine",
    "COUNT EQU 0x020",
    "#include \"more.inc\"",
    "",
    "LONG EQU 1 ; a comment long enough to run past the end of the listing line it starts on, and on",
    "    IF 0",
    "#include \"never.inc\"",
    "    ENDIF",
    "    NOLIST",
    "    ORG 0x100",
    "SUB1 EQU $",
    "    INCF COUNT,F,0",
    "    RETURN 0",
    "TABLE DB 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16",
};

const std::vector<std::string> kMore = {
    "MORE EQU 1",
    "I SET 0",
    "    WHILE I < 2",
    "I SET I + 1",
    "    ENDW",
};

class MpasmWinSourceLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (FindOnPath("gpasm").empty()) GTEST_SKIP() << "gpasm (Debian package gputils) is not installed";
    const char* headerPath = std::getenv("GPUTILS_HEADER_PATH");
    if (headerPath != nullptr) savedHeaderPath_ = headerPath;
  }
  void TearDown() override {
    if (savedHeaderPath_) {
      ::setenv("GPUTILS_HEADER_PATH", savedHeaderPath_->c_str(), 1);
    } else {
      ::unsetenv("GPUTILS_HEADER_PATH");
    }
  }
  std::optional<std::string> savedHeaderPath_;
};

struct File {
  std::string path;  // in the test's folder
  std::vector<std::string> lines;
};

struct Case {
  const char* name;
  std::vector<std::string> main;
  std::vector<File> files;
  std::string lineEnd;
  std::string headerFolder;  // in the test's folder, for GPUTILS_HEADER_PATH; empty: gpasm's own
  std::string error;         // a report the listing must hold (the assembly fails); empty: none
};

TEST_F(MpasmWinSourceLinesTest, ListingHoldsEachMainSourceLineOnceAndNoOtherSourceLine) {
  std::vector<std::string> lowerCaseHeader = {" LIST  P = 18F452", "#include <MYDEFS.INC>", "    ORG 0", "    CLRF MINE,0",
                                              "    END"};
  std::vector<std::string> withError = kDefs;
  withError.back() = "    MOVLW NOSUCH";
  const Case cases[] = {
      {"LF", kMain, {{"defs.inc", kDefs}, {"more.inc", kMore}}, "\n", "", ""},
      {"CR LF", kMain, {{"defs.inc", kDefs}, {"more.inc", kMore}}, "\r\n", "", ""},
      {"a header found in lower case in GPUTILS_HEADER_PATH",
       lowerCaseHeader,
       {{"headers/mydefs.inc", {"MINE EQU 0x030", "    NOLIST", ""}}},
       "\n",
       "headers",
       ""},
      {"an error in an included file", kMain, {{"defs.inc", withError}, {"more.inc", kMore}}, "\n", "",
       "Error[113]  : Symbol not previously defined: \"NOSUCH\""},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    fs::create_directory(folder / "headers");
    WriteFile(folder / "prog.S", JoinLines(c.main, c.lineEnd));
    for (const File& file : c.files) WriteFile(folder / file.path, JoinLines(file.lines, c.lineEnd));
    if (c.headerFolder.empty()) {
      ::unsetenv("GPUTILS_HEADER_PATH");
    } else {
      ::setenv("GPUTILS_HEADER_PATH", (folder / c.headerFolder).c_str(), 1);
    }
    std::vector<std::string> args = kAssemblerOptions;
    args.push_back("prog.S");
    // gpasm opens an included file's name from the folder it runs in.
    const RunOutput run = RunProgramIn(folder, folder.Path(), MpasmWinPath(), args);
    ASSERT_EQ(run.result.Succeeded(), c.error.empty()) << c.name << ": " << run.output;

    std::vector<std::pair<std::size_t, std::string>> numbered;
    bool sawError = false;
    for (const std::string& line : Lines(ReadFile(folder / "prog.LST"))) {
      if (line.rfind("SYMBOL TABLE", 0) == 0) break;
      const std::string field = line.size() >= 28 ? line.substr(22, 6) : "";
      if (field.size() == 6 && field.back() == ' ' && field.find_first_not_of("0123456789 ") == std::string::npos &&
          field.find_first_of("0123456789") == 0) {
        numbered.emplace_back(std::stoul(field), line.substr(28));
      } else if (!c.error.empty() && line == c.error) {
        sawError = true;
      } else if (!line.empty() && line.rfind("\fgpasm-", 0) != 0 && line != "LOC    OBJECT CODE    LINE  SOURCE TEXT" &&
                 line != "  VALUE") {
        ADD_FAILURE() << c.name << ": a line that is no line of the main source: [" << line << "]";
      }
    }
    std::vector<std::pair<std::size_t, std::string>> expected;
    for (std::size_t n = 1; n <= c.main.size(); ++n) expected.emplace_back(n, ExpandTabs(c.main[n - 1]));
    EXPECT_EQ(numbered, expected) << c.name << "\n" << ReadFile(folder / "prog.LST");
    EXPECT_EQ(sawError, !c.error.empty()) << c.name << ": the included file's error stays in the listing";
  }
}

}  // namespace
