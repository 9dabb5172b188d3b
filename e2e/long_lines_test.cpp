// Source lines longer than a listing line, through the whole chain: gpasm wraps them in the
// listing, our MpasmWin joins them again, and the optimiser rewrites the source from the
// listing. Each must come back whole, and the program must run like its long-form twin.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

using namespace e2e;

// Columns of source text a listing line of the default width (132) holds.
constexpr std::size_t SourceColumnsPerLine = 104;

// A comment whose wrapped tail would read as an instruction: RESULT counts every tail that
// became one.
std::string CommentWithInstructionTail(const std::string& words) {
  const std::string tail = "  INCF 0X20,F,0";
  std::string line = "; " + words + " ";
  line.append(SourceColumnsPerLine - line.size(), '-');
  return line + tail;
}

const std::string kPlaceholderComment =
    " ; the placeholder's own comment, long enough to run past the end of the listing line it starts on";
const std::string kMacroBody =
    "    BSF FLAGS,4,0 ; the macro's only line, long enough for a continuation in the definition and the expansion";

std::vector<ProgramLine> LongLinesProgram() {
  const std::string sum = "LONG_SUM EQU " + ByteOperands(32, "+");
  const std::string data = "    DB " + ByteOperands(32, ",");
  std::vector<ProgramLine> p = {{" LIST  P = 18F452, R = DEC"}, {"; long_lines: a compiler's header"}};
  // 26 comments of two listing lines each, from listing line 9 on: the last begins on the
  // first page's last line, and its continuation follows the second page's heading.
  for (int i = 1; i <= 26; ++i) {
    char words[32];
    std::snprintf(words, sizeof words, "header comment %02d", i);
    p.push_back({CommentWithInstructionTail(words)});
  }
  const std::vector<ProgramLine> rest = {
      {"STATUS EQU 0xFD8"},
      {"TABLAT EQU 0xFF5"},
      {"TBLPTRL EQU 0xFF6"},
      {"TBLPTRH EQU 0xFF7"},
      {"TBLPTRU EQU 0xFF8"},
      {"RESULT EQU 0x020"},
      {"SUM EQU 0x021"},
      {"FLAGS EQU 0x022"},
      {"COUNT EQU 0x023"},
      {"CALLS EQU 0x024"},
      {"MARK EQU 0x025"},
      {"WIDE EQU 0x026"},
      {sum},
      {"SETBIT MACRO"},
      {kMacroBody},
      {"    ENDM"},
      {"    ORG 0"},
      {"    NOP;@USE@_GOTO MAIN", {"    GOTO MAIN"}},
      {"SUB1 EQU $"},
      {"    INCF CALLS,F,0"},
      {"    RETURN 0"},
      {"MAIN EQU $"},
      {"    CLRF RESULT,0"},
      {"    CLRF SUM,0"},
      {"    CLRF FLAGS,0"},
      {"    CLRF CALLS,0"},
      {CommentWithInstructionTail("a comment of 119 characters")},
      {"    NOP;@USE@_CALL SUB1" + kPlaceholderComment, {"    CALL SUB1" + kPlaceholderComment}},
      {"    MOVLW LOW LONG_SUM"},
      {"    MOVWF WIDE,0"},
      {"    MOVLW HIGH LONG_SUM"},
      {"    ADDWF WIDE,F,0"},
      {"\tMOVLW\t0x33\t; tabs\tin the code\tand in the comment,\tsome of them\twhere a listing line ends:\tx\ty\tz"},
      {"    MOVWF MARK,0"},
      {"    SETBIT"},
      {"    MOVLW UPPER TABLE"},
      {"    MOVWF TBLPTRU,0"},
      {"    MOVLW HIGH TABLE"},
      {"    MOVWF TBLPTRH,0"},
      {"    MOVLW LOW TABLE"},
      {"    MOVWF TBLPTRL,0"},
      {"    MOVLW 32"},
      {"    MOVWF COUNT,0"},
      {"SUMLOOP EQU $"},
      {"    TBLRD*+"},
      {"    MOVF TABLAT,W,0"},
      {"    ADDWF SUM,F,0"},
      {"    DECF COUNT,F,0"},
      {"    NOP;@USE@_TGOTO 0,STATUS,2,SUMLOOP,0", {"    BTFSS STATUS,2,0", "    GOTO SUMLOOP"}},
      {"    NOP;@USE@_TGOTO 1,FLAGS,4,MACRO_OK,0", {"    BTFSC FLAGS,4,0", "    GOTO MACRO_OK"}},
      {"    SETF RESULT,0"},
      {"MACRO_OK EQU $"},
      {"DONE BRA DONE"},
      {"TABLE EQU $"},
      {data},
      {"    END"},
  };
  p.insert(p.end(), rest.begin(), rest.end());
  return p;
}

using LongLinesEndToEnd = ToolchainTest;

TEST_F(LongLinesEndToEnd, EveryLongLineComesBackWholeAndTheProgramRunsLikeItsTwin) {
  const std::vector<ProgramLine> program = LongLinesProgram();
  TempFolder twinFolder;
  const RunOutput twinBuild = AssembleText(twinFolder, "twin.S", Render(program, true));
  ASSERT_TRUE(twinBuild.result.Succeeded()) << twinBuild.output;
  const SimulatorRun twin = Simulate(twinFolder, twinFolder / "twin.cod");
  ASSERT_EQ(twin.pc, Hex(SymbolValue(ReadFile(twinFolder / "twin.LST"), "DONE"))) << twin.output;
  ASSERT_FALSE(twin.ram.empty()) << twin.output;

  for (int level = 1; level <= 3; ++level) {
    const std::string where = "level " + std::to_string(level);
    TempFolder folder;
    const RunOutput first = AssembleText(folder, "prog.S", Render(program, false));
    ASSERT_TRUE(first.result.Succeeded()) << where << ": " << first.output;
    if (level == 1) {
      // The premise of the page case: the last header comment wraps across a page heading.
      const std::vector<std::string> listing = Lines(ReadFile(folder / "prog.LST"));
      bool straddles = false;
      for (std::size_t i = 0; i + 1 < listing.size(); ++i)
        if (listing[i].size() > 28 && listing[i].substr(28) == program[27].compiler)
          straddles = listing[i + 1].rfind("\fgpasm-", 0) == 0;
      ASSERT_TRUE(straddles) << ReadFile(folder / "prog.LST");
    }
    std::vector<std::string> args = {"-l" + std::to_string(level), folder / "prog.LST"};
    if (level != 2) args.insert(args.begin(), "-i" + IncludesDir());
    const RunOutput run = RunProgram(folder, OptimiserPath(), args);
    ASSERT_TRUE(run.result.Succeeded()) << where << ": " << DescribeEnding("velkar-optimiser", run.result) << "\n"
                                        << run.output;

    const std::vector<std::string> source = Lines(ReadFile(folder / "prog.S"));
    for (const ProgramLine& line : program) {
      if (ExpandTabs(line.compiler).size() <= SourceColumnsPerLine || !line.longForm.empty()) continue;
      EXPECT_TRUE(HasLine(source, AsRewritten(line.compiler))) << where << ": not whole: [" << line.compiler << "]";
    }
    // The placeholder's operand runs to the end of its line, so its comment goes with it.
    const std::string comment = AsRewritten(" SUB1" + kPlaceholderComment);
    EXPECT_TRUE(HasLine(source, "    CALL" + comment) || HasLine(source, "    RCALL" + comment)) << where;

    const SimulatorRun optimised = Simulate(folder, folder / "prog.cod");
    EXPECT_EQ(optimised.pc, Hex(SymbolValue(ReadFile(folder / "prog.LST"), "DONE"))) << where << "\n"
                                                                                     << optimised.output;
    EXPECT_EQ(optimised.ram, twin.ram) << where;
  }
}

}  // namespace
