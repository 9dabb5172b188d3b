// Our MpasmWin: the options it gives gpasm, where and how it leaves the listing, and what it
// reports. Most cases run it over a stand-in gpasm on PATH; the last ones use the real one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

using namespace e2e;

// gpasm's listing in the layout it has: the first page heading without a form feed, a
// heading without one in front of the symbol table (paging off), the table over two pages,
// and the memory map, whose pages gpasm heads "SYMBOL TABLE" again. Each heading is followed
// by its title and subtitle lines, empty here.
const char* const kGpasmListing =
    "gpasm-1.4.0 #1107 (Jan  1 2021)           prog.S   12-11-2026  17:43:26        PAGE  1\n"
    "\n\n"
    "\n"
    "LOC    OBJECT CODE    LINE  SOURCE TEXT\n"
    "  VALUE\n"
    "000000 0000           00001     nop;@USE@_CALL Sub1\n"
    "\fgpasm-1.4.0 #1107 (Jan  1 2021)           prog.S   12-11-2026  17:43:26        PAGE  2\n"
    "\n\n"
    "000002 0012           00002 Sub1 return 0\n"
    "gpasm-1.4.0 #1107 (Jan  1 2021)           prog.S   12-11-2026  17:43:26        PAGE  3\n"
    "\n\n"
    "SYMBOL TABLE\n"
    "  LABEL                             VALUE\n"
    "\n"
    "Sub1                              00000002\n"
    "\fgpasm-1.4.0 #1107 (Jan  1 2021)           prog.S   12-11-2026  17:43:26        PAGE  4\n"
    "\n\n"
    "SYMBOL TABLE\n"
    "  LABEL                             VALUE\n"
    "counter_2                         00000100\n"
    "MEMORY USAGE MAP ('X' = Used,  '-' = Unused)\n"
    "\fgpasm-1.4.0 #1107 (Jan  1 2021)           prog.S   12-11-2026  17:43:26        PAGE  5\n"
    "\n\n"
    "SYMBOL TABLE\n"
    "Program Memory Bytes Used:     4\n";

class MpasmWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(folder_ / "bin");
    fs::create_directory(folder_ / "src");
    WriteFile(folder_ / "src/prog.S", "    NOP;@USE@_CALL SUB1\n");
    savedPath_ = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", (folder_ / "bin").c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", savedPath_.c_str(), 1); }

  // A gpasm that records its arguments, says something on standard output, writes the
  // listing above as <base>.lst (from its -o option) and exits with `exitCode`.
  void InstallFakeGpasm(int exitCode) {
    WriteFile(folder_ / "listing", kGpasmListing);
    WriteScript(folder_ / "bin/gpasm",
                "for a in \"$@\"; do echo \"$a\"; done > \"" + (folder_ / "gpasm-args") + "\"\n"
                "while [ $# -gt 0 ]; do if [ \"$1\" = -o ]; then out=\"${2%.hex}.lst\"; fi; shift; done\n"
                "/bin/cp \"" + (folder_ / "listing") + "\" \"$out\"\n"
                "echo 'gpasm says hello'\n"
                "exit " + std::to_string(exitCode));
  }

  RunOutput Assemble(const std::vector<std::string>& args) { return RunProgram(folder_, MpasmWinPath(), args); }

  TempFolder folder_;
  std::string savedPath_;
};

TEST_F(MpasmWinTest, GivesGpasmTheEquivalentOptions) {
  InstallFakeGpasm(0);
  struct Case {
    std::vector<std::string> args;
    std::string gpasmArgs;
  } cases[] = {
      // gpasm's -q would leave the error file empty: /q is MpasmWin's own business. Every
      // line listed (-L), macros expanded whatever /m says. gpasm's files go into a
      // temporary folder beside the source (OUTPUT), from which MpasmWin puts them in place.
      {{"/e+", "/l+", "/x-", "/w2", "/c-", "/m+", "/q", "SRC"},
       "--mpasm-compatible\n-w\n2\n-i\n-k\n-L\n--expand=ON\n-o\nOUTPUT\nSRC\n"},
      {{"/c+", "/m-", "/w0", "/p18F452", "/dDEBUG=1", "/dFAST", "/x+", "/rDEC", "/z", "SRC"},
       "--mpasm-compatible\n-w\n0\n-L\n--expand=ON\n-p\n18F452\n-D\nDEBUG=1\n-D\nFAST\n-o\nOUTPUT\nSRC\n"},
      {{"-E+", "-C-", "-Q", "SRC"}, "--mpasm-compatible\n-i\n-k\n-L\n--expand=ON\n-o\nOUTPUT\nSRC\n"},
      {{"SRC"}, "--mpasm-compatible\n-L\n--expand=ON\n-o\nOUTPUT\nSRC\n"},
  };
  const std::string source = folder_ / "src/prog.S";
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.back() = source;
    std::string expected = c.gpasmArgs;
    expected.replace(expected.rfind("SRC"), 3, source);
    const RunOutput run = Assemble(args);
    EXPECT_TRUE(run.result.Succeeded()) << args.front() << ": " << run.output;
    const std::regex output(std::regex_replace(source, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                            R"(\.velkar-tmp-[A-Za-z0-9]{6}/out\.hex)");
    EXPECT_EQ(std::regex_replace(ReadFile(folder_ / "gpasm-args"), output, "OUTPUT"), expected)
        << "options starting " << args.front();
    for (const auto& entry : fs::directory_iterator(folder_ / "src"))
      EXPECT_EQ(entry.path().filename().string().find(".velkar-tmp-"), std::string::npos) << "left behind";
  }
}

TEST_F(MpasmWinTest, ArrangesTheListingForTheReaders) {
  InstallFakeGpasm(0);
  struct Case {
    const char* caseOption;
    const char* firstSymbol;
    const char* secondSymbol;
  } cases[] = {
      {"/c-", "SUB1 ", "COUNTER_2 "},  // the readers look up upper-cased labels
      {"/c+", "Sub1 ", "counter_2 "},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Assemble({c.caseOption, folder_ / "src/prog.S"}).result.Succeeded());
    const std::vector<std::string> lines = Lines(ReadFile(folder_ / "src/prog.LST"));
    ASSERT_EQ(lines.size(), 30u) << c.caseOption;
    for (std::size_t i : {0, 7, 11, 18, 25}) EXPECT_EQ(lines[i].substr(0, 7), "\fgpasm-") << "line " << i;
    EXPECT_EQ(lines[6], "000000 0000           00001     nop;@USE@_CALL Sub1") << "program lines stay as they are";
    EXPECT_EQ(lines[17].substr(0, lines[17].find(' ') + 1), c.firstSymbol) << c.caseOption;
    EXPECT_EQ(lines[23].substr(0, lines[23].find(' ') + 1), c.secondSymbol) << c.caseOption;
    EXPECT_EQ(lines[24], "MEMORY USAGE MAP ('X' = Used,  '-' = Unused)");
    EXPECT_EQ(lines[29], "Program Memory Bytes Used:     4") << "the memory map is no symbol table";
    EXPECT_FALSE(fs::exists(folder_ / "src/prog.lst")) << "gpasm's own listing is replaced by <base>.LST";
  }
}

TEST_F(MpasmWinTest, WritesIntoAnExistingListingOfAnotherLetterCase) {
  InstallFakeGpasm(0);
  WriteFile(folder_ / "src/prog.LsT", "old listing\n");
  ASSERT_TRUE(Assemble({"/c-", folder_ / "src/prog.S"}).result.Succeeded());
  EXPECT_EQ(ReadFile(folder_ / "src/prog.LsT").substr(0, 7), "\fgpasm-");
  EXPECT_FALSE(fs::exists(folder_ / "src/prog.LST"));
  EXPECT_FALSE(fs::exists(folder_ / "src/prog.lst"));

  // The exact name wins over another letter case.
  WriteFile(folder_ / "src/prog.LST", "old listing\n");
  ASSERT_TRUE(Assemble({"/c-", folder_ / "src/prog.S"}).result.Succeeded());
  EXPECT_EQ(ReadFile(folder_ / "src/prog.LST").substr(0, 7), "\fgpasm-");
  EXPECT_EQ(ReadFile(folder_ / "src/prog.LsT").substr(0, 7), "\fgpasm-") << "left from the first run";
}

TEST_F(MpasmWinTest, PassesGpasmsExitCodeAndMessagesOn) {
  for (int code : {0, 1, 2, 77}) {
    InstallFakeGpasm(code);
    fs::remove(folder_ / "src/prog.LST");
    const RunOutput run = Assemble({"/c-", folder_ / "src/prog.S"});
    EXPECT_EQ(run.result.ending, ProcessResult::Ending::Exited);
    EXPECT_EQ(run.result.code, code);
    EXPECT_NE(run.output.find("gpasm says hello"), std::string::npos);
    EXPECT_TRUE(fs::exists(folder_ / "src/prog.LST")) << "a failed assembly's listing is kept too, code " << code;
    // gpasm failed without an error report: MpasmWin says so, naming the source.
    const std::string failure = "MpasmWin: " + (folder_ / "src/prog.S") + ": gpasm ended with exit code " +
                                std::to_string(code) + " and reported no error\n";
    EXPECT_EQ(run.output.find(failure) != std::string::npos, code != 0) << run.output;
  }
  // gpasm's messages go to standard error: with it thrown away, nothing is left.
  const RunOutput quiet = RunProgram(folder_, "/bin/sh", {"-c", "\"$0\" /c- \"$1\" 2>/dev/null", MpasmWinPath(), folder_ / "src/prog.S"});
  EXPECT_EQ(quiet.output, "");
}

TEST_F(MpasmWinTest, SaysInOneLineThatGpasmIsMissing) {
  const RunOutput run = Assemble({"/e+", "/l+", "/x-", "/w2", "/c-", "/m+", "/q", folder_ / "src/prog.S"});
  EXPECT_EQ(run.result.ending, ProcessResult::Ending::Exited);
  EXPECT_NE(run.result.code, 0);
  EXPECT_EQ(Lines(run.output).size(), 1u) << run.output;
  EXPECT_NE(run.output.find("gpasm"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("gputils"), std::string::npos) << run.output;
}

// The real gpasm, from here on.
class MpasmWinWithGpasmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (FindOnPath("gpasm").empty()) GTEST_SKIP() << "gpasm (Debian package gputils) is not installed";
  }
  TempFolder folder_;
};

TEST_F(MpasmWinWithGpasmTest, ListingHasTheLayoutTheReadersRelyOn) {
  WriteFile(folder_ / "tiny.S",
            " LIST  P = 18F452, R = DEC\n"
            "Count EQU 0x020\n"
            "    ORG 0\n"
            "Start EQU $\n"
            "    nop;@USE@_CALL Sub1\n"
            "    call Sub1\n"
            "    incf Count,F,0\n"
            "DONE BRA DONE\n"
            "Sub1 EQU $\n"
            "    return 0\n"
            "    END\n");
  const RunOutput run = RunProgram(folder_, MpasmWinPath(), {"/e+", "/l+", "/x-", "/w2", "/c-", "/m+", "/q", folder_ / "tiny.S"});
  ASSERT_TRUE(run.result.Succeeded()) << run.output;
  EXPECT_EQ(run.output, "") << "a clean assembly under /q says nothing";
  const std::vector<std::string> lines = Lines(ReadFile(folder_ / "tiny.LST"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].substr(0, 6), "\fgpasm");
  bool sawProcessorLine = false, sawPlaceholder = false, sawCall = false, sawTable = false, sawMap = false;
  for (const std::string& line : lines) {
    if (line.find("LIST  P = 18F452") == 29) sawProcessorLine = true;  // column 30, 1-based
    if (line.rfind("000000 0000 ", 0) == 0 && line.substr(28) == "    nop;@USE@_CALL Sub1") sawPlaceholder = true;
    if (line.rfind("000002 EC", 0) == 0 && line.substr(28) == "    call Sub1") sawCall = true;  // two words, one line
    if (line.rfind("SYMBOL TABLE", 0) == 0) sawTable = true;
    if (line.rfind("MEMORY USAGE MAP", 0) == 0) sawMap = true;
    if (sawTable && !sawMap && line.rfind("Sub1", 0) == 0) ADD_FAILURE() << "symbol names must be upper case";
  }
  EXPECT_TRUE(sawProcessorLine && sawPlaceholder && sawCall && sawTable && sawMap) << ReadFile(folder_ / "tiny.LST");
  EXPECT_NE(ReadFile(folder_ / "tiny.LST").find("\nSUB1                              0000000A\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(folder_ / "tiny.hex"));
}

TEST_F(MpasmWinWithGpasmTest, AFailedAssemblyExitsNonZeroAndKeepsItsListing) {
  WriteFile(folder_ / "bad.S", " LIST  P = 18F452\n    ORG 0\n    BRA NOWHERE\n    END\n");
  // Without /q gpasm reports the error on the terminal as well as in the listing.
  const RunOutput run = RunProgram(folder_, MpasmWinPath(), {"/e+", "/l+", "/x-", "/w2", "/c-", "/m+", folder_ / "bad.S"});
  EXPECT_EQ(run.result.ending, ProcessResult::Ending::Exited);
  EXPECT_NE(run.result.code, 0);
  EXPECT_NE(run.output.find("NOWHERE"), std::string::npos) << run.output;
  EXPECT_NE(ReadFile(folder_ / "bad.err").find("NOWHERE"), std::string::npos) << "/e+ asks for the error file";
  EXPECT_NE(ReadFile(folder_ / "bad.LST").find("NOWHERE"), std::string::npos);
}

// Source lines of every kind that outgrow a listing line. `widthLine` (line 2) may change the
// listing width and tab stop. Lines 1 to 52 fill one listing line each, so at the default
// width the long comment on line 53 ends the first page and its continuation follows the
// second page's heading.
const std::string kStraddlingComment = ";" + std::string(103, '-') + "  INCF 0X20,F,0";
const std::string kMacroBody = "    BSF COUNT,4,0 ; the body of a macro, listed twice: where it is defined and where it is expanded";
std::vector<std::string> LongLinesSource(const std::string& widthLine) {
  std::vector<std::string> s = {" LIST  P = 18F452, R = DEC", widthLine, "COUNT EQU 0x020"};
  while (s.size() < 52) s.push_back("    NOP");
  const std::string sum = "LONG_SUM EQU " + ByteOperands(32, "+");
  const std::string data = "    DB " + ByteOperands(32, ",");
  const std::vector<std::string> rest = {
      kStraddlingComment,
      "    MOVLW 0x12 ; an instruction whose comment runs on well past the width of a listing line, to column 140",
      sum,
      "SETBIT MACRO",
      kMacroBody,
      "    ENDM",
      // At LIST C=61 a tab's blanks begin one listing line and another's straddle two.
      "\tMOVWF\tCOUNT,0\t; tabs: a\tin the code\tand in the comment,\tsome of them\twhere a listing line ends:\tx\ty",
      "    SETBIT",
      "; " + std::string(620, '#'),
      "TABLE EQU $",
      data,
      "DONE BRA DONE",
      "    END",
  };
  s.insert(s.end(), rest.begin(), rest.end());
  return s;
}

TEST_F(MpasmWinWithGpasmTest, ListingHoldsEverySourceLineWholeOnOneLine) {
  struct Case {
    const char* widthLine;
    std::size_t tabStop;
    bool straddlesAPage;  // the premise: line 53 wraps onto the next page
  } cases[] = {
      {"; the default width, 132", 8, true},
      {" LIST C=60", 8, true},
      {" LIST C=61", 8, true},
      {" LIST C=60, B=4", 4, true},
      {" LIST C=200", 8, false},
      {" LIST C=1000", 8, false},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> source = LongLinesSource(c.widthLine);
    WriteFile(folder_ / "long.S", JoinLines(source));
    std::vector<std::string> args = kAssemblerOptions;
    args.push_back(folder_ / "long.S");
    const RunOutput run = RunProgram(folder_, MpasmWinPath(), args);
    ASSERT_TRUE(run.result.Succeeded()) << c.widthLine << ": " << run.output;

    // The program part: every listing line numbered 1, 2, ... holds that source line, and
    // no line of the expansion of SETBIT ("    M" for a number) is left.
    const std::vector<std::string> listing = Lines(ReadFile(folder_ / "long.LST"));
    std::vector<std::string> numbered(source.size() + 1), expanded;
    std::size_t straddler = 0;
    for (std::size_t i = 0; i < listing.size() && listing[i].rfind("SYMBOL TABLE", 0) != 0; ++i) {
      const std::string& line = listing[i];
      EXPECT_NE(line.find_first_not_of(' '), 28u) << c.widthLine << ": a continuation is left: [" << line << "]";
      if (line.size() < 28 || line[27] != ' ') continue;
      const std::string field = line.substr(22, 5);
      if (field == "    M") {
        expanded.push_back(line.substr(28));
      } else if (field.find_first_not_of("0123456789") == std::string::npos) {
        const std::size_t number = std::stoul(field);
        ASSERT_LT(number, numbered.size()) << c.widthLine << ": [" << line << "]";
        numbered[number] = line.substr(28);
        if (number == 53) straddler = i;
      }
    }
    for (std::size_t n = 1; n <= source.size(); ++n)
      EXPECT_EQ(numbered[n], ExpandTabs(source[n - 1], c.tabStop)) << c.widthLine << ", source line " << n;
    EXPECT_EQ(expanded, std::vector<std::string>{}) << c.widthLine;
    ASSERT_GT(straddler, 0u) << c.widthLine;
    if (c.straddlesAPage) {
      EXPECT_EQ(listing[straddler + 1].substr(0, 7), "\fgpasm-") << c.widthLine << ": line 53 must end a page";
    }
  }
}

TEST_F(MpasmWinWithGpasmTest, DataDirectiveKeepsItsFurtherObjectCodeAfterTheWholeLine) {
  const std::vector<std::string> source = LongLinesSource("; the default width, 132");
  WriteFile(folder_ / "data.S", JoinLines(source));
  std::vector<std::string> args = kAssemblerOptions;
  args.push_back(folder_ / "data.S");
  ASSERT_TRUE(RunProgram(folder_, MpasmWinPath(), args).result.Succeeded());
  const std::vector<std::string> listing = Lines(ReadFile(folder_ / "data.LST"));
  const std::string dataLine = source[source.size() - 3];
  for (std::size_t i = 0; i + 6 < listing.size(); ++i) {
    if (listing[i].size() <= 28 || listing[i].substr(28) != dataLine) continue;
    // 32 bytes: three words on the line itself, then rows of three, the last with one.
    char number[8];
    std::snprintf(number, sizeof number, "%05zu", source.size() - 2);
    EXPECT_EQ(listing[i].substr(6, 22), std::string(" 0201 0403 0605 ") + number + " ");
    const char* const rows[] = {"       0807 0A09 0C0B ", "       0E0D 100F 1211 ", "       1413 1615 1817 ",
                                "       1A19 1C1B 1E1D ", "       201F           "};
    for (std::size_t r = 0; r < 5; ++r) EXPECT_EQ(listing[i + 1 + r], rows[r]) << "row " << r;
    return;
  }
  ADD_FAILURE() << "the data directive is not whole on one line:\n" << ReadFile(folder_ / "data.LST");
}

// The optimiser's options include /q: errors still reach standard error and the error file.
TEST_F(MpasmWinWithGpasmTest, ErrorsReachStandardErrorAndTheErrorFileEvenWhenQuiet) {
  const std::string src = folder_ / "bad.S";
  const std::string withErrors = " LIST  P = 18F452, R = DEC\n    ORG 0\n    MOVLW FOO\n    MESSG \"hello\"\n"
                                 "    ERROR \"custom failure\"\n    MOVLW 0x1FF\nDONE BRA DONE\n    END\n";
  const std::string warningOnly = " LIST  P = 18F452, R = DEC\n    ORG 0\n    MOVLW 0x1FF\nDONE BRA DONE\n    END\n";
  const std::string error3 = src + ":3: Error[113] Symbol not previously defined: \"FOO\"\n";
  const std::string message4 = src + ":4: Message[301] MESSAGE: \"hello\"\n";
  const std::string error5 = src + ":5: Error[101] ERROR: (custom failure)\n";
  const std::string outOfRange = "Argument out of range. Least significant bits used. 511 (0x1ff) => 255 (0xff)\n";
  const std::string warning6 = src + ":6: Warning[202] " + outOfRange;
  const std::string fileError3 = "Error[113]   " + src + " 3 : Symbol not previously defined: \"FOO\"\n";
  const std::string fileMessage4 = "Message[301] " + src + " 4 : MESSAGE: \"hello\"\n";
  const std::string fileError5 = "Error[101]   " + src + " 5 : ERROR: (custom failure)\n";
  const std::string fileWarning6 = "Warning[202] " + src + " 6 : " + outOfRange;
  struct Case {
    const char* name;
    std::string source;
    std::vector<std::string> options;
    int exitCode;
    std::string shown;      // standard output and standard error together
    std::string errorFile;  // "-": none
  } cases[] = {
      {"the optimiser's options", withErrors, kAssemblerOptions, 1, error3 + error5,
       fileError3 + fileError5},
      {"quiet, all messages", withErrors, {"/e+", "/w0", "/c-", "/q"}, 1, error3 + error5,
       fileError3 + fileMessage4 + fileError5 + fileWarning6},
      {"not quiet, all messages", withErrors, {"/e+", "/w0", "/c-"}, 1,
       error3 + message4 + error5 + warning6, fileError3 + fileMessage4 + fileError5 + fileWarning6},
      {"quiet, no error file", withErrors, {"/e-", "/w2", "/q"}, 1, error3 + error5, "-"},
      {"quiet, a warning but no error", warningOnly, {"/e+", "/w0", "/q"}, 0, "",
       "Warning[202] " + src + " 3 : " + outOfRange},
  };
  for (const Case& c : cases) {
    fs::remove(folder_ / "bad.err");
    WriteFile(src, c.source);
    std::vector<std::string> args = c.options;
    args.push_back(src);
    const RunOutput run = RunProgram(folder_, MpasmWinPath(), args);
    EXPECT_EQ(run.result.ending, ProcessResult::Ending::Exited) << c.name;
    EXPECT_EQ(run.result.code, c.exitCode) << c.name;
    EXPECT_EQ(run.output, c.shown) << c.name;
    if (c.errorFile == "-") {
      EXPECT_FALSE(fs::exists(folder_ / "bad.err")) << c.name;
    } else {
      EXPECT_EQ(ReadFile(folder_ / "bad.err"), c.errorFile) << c.name;
    }
  }
  // Standard output stays clean: the reports are on standard error alone.
  const RunOutput stdoutOnly =
      RunProgram(folder_, "/bin/sh", {"-c", "\"$0\" /e+ /w0 \"$1\" 2>/dev/null", MpasmWinPath(), src});
  EXPECT_EQ(stdoutOnly.output, "");
}

}  // namespace
