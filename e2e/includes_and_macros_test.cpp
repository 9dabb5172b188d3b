// A program that calls a macro, includes a file of its own and the processor header, and hides
// code between NOLIST and LIST, through the whole chain: the optimiser rewrites the source
// from the listing, so the listing must hold every line of the program itself once and no line
// that gpasm listed from elsewhere (a macro's expansion, an included file).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

using namespace e2e;

// Upper case: the optimiser writes the directive back upper-cased, and gpasm looks for the
// file under that name in the folder it runs in.
const char* const kLibraryName = "PROG_LIB.INC";
// The processor header names a bit DONE: the program stops at a label of another name.
const char* const kStop = "FINISHED";

// The program's RAM and a subroutine. Its line 9 reads like line 9 of the program.
const std::vector<std::string> kLibrary = {
    "; PROG_LIB.INC: the program's variables and a subroutine of its own",
    "BUMPS EQU 0x020",
    "LIB_CALLS EQU 0x021",
    "HIDDEN_CALLS EQU 0x022",
    "LOOPS EQU 0x023",
    "FLAGS EQU 0x024",
    "LIB_SUB EQU $",
    "    INCF LIB_CALLS,F,0",
    "    NOLIST",
    "    RETURN 0",
    "    LIST",
};

// BUMPS counts the macro's expansions that run: 1 in HIDDEN_SUB, 1 before the loop, 3 in it.
// Every copy of the macro's body or of the included subroutine, and every line lost between
// NOLIST and LIST, shows in RAM or stops the assembly.
std::vector<ProgramLine> Program() {
  return {
      {"; includes_and_macros: a macro, a file of the program's own, the processor header, NOLIST"},
      {" LIST  P = 18F452, R = DEC"},
      {"#include <p18f452.inc>"},
      {"BUMP MACRO"},
      {"    INCF BUMPS,F,0"},
      {"    ENDM"},
      {"    ORG 0"},
      {"    NOP;@USE@_GOTO MAIN", {"    GOTO MAIN"}},
      {"    NOLIST"},
      {"HIDDEN_SUB EQU $"},
      {"    INCF HIDDEN_CALLS,F,0"},
      {"\tBUMP"},
      {"    RETURN 0"},
      {"    LIST"},
      {std::string("#include \"") + kLibraryName + "\""},
      {"MAIN EQU $"},
      {"    CLRF BUMPS,0"},
      {"    CLRF LIB_CALLS,0"},
      {"    CLRF HIDDEN_CALLS,0"},
      {"    CLRF FLAGS,0"},
      {"    NOP;@USE@_CALL HIDDEN_SUB", {"    CALL HIDDEN_SUB"}},
      {"    BUMP"},
      {"    NOP;@USE@_CALL LIB_SUB", {"    CALL LIB_SUB"}},
      {"    MOVLW 3"},
      {"    MOVWF LOOPS,0"},
      {"LOOP1 EQU $"},
      {"    BUMP"},
      {"    DECF LOOPS,F,0"},
      {"    NOP;@USE@_TGOTO 0,STATUS,2,LOOP1,0", {"    BTFSS STATUS,2,0", "    GOTO LOOP1"}},
      {"    NOP;@USE@_TGOTO 1,BUMPS,0,ODD,0", {"    BTFSC BUMPS,0,0", "    GOTO ODD"}},
      {"    BSF FLAGS,1,0"},
      {"ODD EQU $"},
      {"    BSF FLAGS,0,0"},
      {"FINISHED BRA FINISHED"},
      {"    END"},
  };
}

// What a placeholder may become: a call, a jump, a skip or a conditional branch.
bool IsWrittenPlaceholder(const std::string& line) {
  static const char* const kForms[] = {"GOTO", "BRA", "CALL", "RCALL", "BTFSC", "BTFSS", "BZ",  "BNZ",
                                       "BC",   "BNC", "BN",   "BNN",   "BOV",   "BNOV"};
  for (const char* form : kForms)
    if (line.rfind(std::string("    ") + form + " ", 0) == 0) return true;
  return false;
}

class IncludesAndMacrosEndToEnd : public ToolchainTest {
 protected:
  // Writes the program and its included file into the folder and assembles it from there.
  static RunOutput Assemble(const TempFolder& folder, const std::string& name, const std::string& text) {
    WriteFile(folder / name, text);
    WriteFile(folder / kLibraryName, JoinLines(kLibrary));
    std::vector<std::string> args = kAssemblerOptions;
    args.push_back(name);
    return RunProgramIn(folder, folder.Path(), MpasmWinPath(), args);
  }
};

TEST_F(IncludesAndMacrosEndToEnd, RewrittenSourceHoldsTheProgramOnceAndRunsLikeItsTwin) {
  const std::vector<ProgramLine> program = Program();
  TempFolder twinFolder;
  const RunOutput twinBuild = Assemble(twinFolder, "twin.S", Render(program, true));
  ASSERT_TRUE(twinBuild.result.Succeeded()) << twinBuild.output;
  const SimulatorRun twin = Simulate(twinFolder, twinFolder / "twin.cod", kStop);
  ASSERT_EQ(twin.pc, Hex(SymbolValue(ReadFile(twinFolder / "twin.LST"), kStop))) << twin.output;
  ASSERT_NE(twin.ram.find("0020:  05 01 01 00 01"), std::string::npos) << "the twin's counters:\n" << twin.ram;

  // Each line of the program but the placeholders, as often as the program holds it.
  std::map<std::string, int> wanted;
  for (const ProgramLine& line : program)
    if (line.longForm.empty()) ++wanted[AsRewritten(line.compiler)];

  for (int level = 1; level <= 3; ++level) {
    const std::string where = "level " + std::to_string(level);
    TempFolder folder;
    const RunOutput first = Assemble(folder, "prog.S", Render(program, false));
    ASSERT_TRUE(first.result.Succeeded()) << where << ": " << first.output;
    std::vector<std::string> args = {"-l" + std::to_string(level), "prog.LST"};
    if (level != 2) args.insert(args.begin(), "-i" + IncludesDir());
    const RunOutput run = RunProgramIn(folder, folder.Path(), OptimiserPath(), args);
    ASSERT_TRUE(run.result.Succeeded()) << where << ": " << DescribeEnding("velkar-optimiser", run.result) << "\n"
                                        << run.output << "\n"
                                        << ReadFile(folder / "prog.S");

    // The optimiser ends the source with an END of its own, after the program's.
    std::vector<std::string> rewritten = Lines(ReadFile(folder / "prog.S"));
    ASSERT_FALSE(rewritten.empty()) << where;
    EXPECT_EQ(rewritten.back(), "    END") << where;
    rewritten.pop_back();
    std::map<std::string, int> found;
    for (const std::string& line : rewritten) {
      if (wanted.count(line) != 0) {
        ++found[line];
      } else {
        EXPECT_TRUE(IsWrittenPlaceholder(line)) << where << ": a line the program does not hold: [" << line << "]";
      }
    }
    for (const auto& [line, count] : wanted) EXPECT_EQ(found[line], count) << where << ": [" << line << "]";

    const SimulatorRun optimised = Simulate(folder, folder / "prog.cod", kStop);
    EXPECT_EQ(optimised.pc, Hex(SymbolValue(ReadFile(folder / "prog.LST"), kStop))) << where << "\n"
                                                                                     << optimised.output;
    EXPECT_EQ(optimised.ram, twin.ram) << where;
  }
}

// A file of the program's own that holds placeholders itself: the optimiser rewrites only the
// placeholders the listing shows, so the file's lines take the place of its include directive
// in the rewritten source. Left in the file, its placeholder would stay a NOP and COUNT_SUB
// would never run.
TEST_F(IncludesAndMacrosEndToEnd, IncludedFileWithPlaceholdersIsRewrittenInPlaceOfItsDirective) {
  const char* const callsName = "PROG_CALLS.INC";
  const std::string directive = std::string("#include \"") + callsName + "\"";
  const std::string program = JoinLines({" LIST  P = 18F452, R = DEC", "    ORG 0", "    NOP;@USE@_GOTO MAIN", directive,
                                         "MAIN EQU $", "    CLRF 0x020,0", "    NOP;@USE@_CALL CALLER",
                                         "    NOP;@USE@_CALL CALLER", "FINISHED BRA FINISHED", "COUNT_SUB EQU $",
                                         "    INCF 0x020,F,0", "    RETURN 0", "    END"});
  for (int level = 1; level <= 3; ++level) {
    const std::string where = "level " + std::to_string(level);
    TempFolder folder;
    WriteFile(folder / callsName, JoinLines({"CALLER EQU $", "    NOP;@USE@_CALL COUNT_SUB", "    RETURN 0"}));
    WriteFile(folder / "prog.S", program);
    std::vector<std::string> args = kAssemblerOptions;
    args.push_back("prog.S");
    const RunOutput first = RunProgramIn(folder, folder.Path(), MpasmWinPath(), args);
    ASSERT_TRUE(first.result.Succeeded()) << where << ": " << first.output;
    const RunOutput run =
        RunProgramIn(folder, folder.Path(), OptimiserPath(), {"-i" + IncludesDir(), "-l" + std::to_string(level), "prog.LST"});
    ASSERT_TRUE(run.result.Succeeded()) << where << ": " << run.output;

    const std::vector<std::string> rewritten = Lines(ReadFile(folder / "prog.S"));
    EXPECT_FALSE(HasLine(rewritten, AsRewritten(directive))) << where;
    EXPECT_TRUE(HasLine(rewritten, "CALLER EQU $")) << where;
    const SimulatorRun optimised = Simulate(folder, folder / "prog.cod", kStop);
    EXPECT_EQ(RamByte(optimised.ram, 0x020), 2) << where << ": COUNT_SUB runs once a call\n" << optimised.output;
  }
}

}  // namespace
