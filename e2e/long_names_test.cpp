// Labels longer than any name buffer, through the whole chain: a bit-test placeholder and a
// STATUS test folded at level 3 each jump to a label of 70 characters whose first 59 are
// another label of the program. Each must jump to the label it names, as its long-form twin
// does, at every level, with and without -r.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

using namespace e2e;

// RESULT's bits: 0 and 1 for the two right jumps, 5 and 7 for a jump to a label cut short.
constexpr int RightWay = 0x03;
constexpr unsigned ResultAddress = 0x20;

std::vector<ProgramLine> LongNamesProgram() {
  const std::string bitTestTarget = "BIT_TEST_TARGET_" + std::string(54, 'A');
  const std::string foldTarget = "FOLDED_BRANCH_TARGET_" + std::string(49, 'B');
  return {
      {" LIST  P=18F452, R=DEC"},
      {"STATUS EQU 0xFD8"},
      {"RESULT EQU 0x020"},
      {"FLAGS EQU 0x021"},
      {"    ORG 0"},
      {"    NOP;@USE@_GOTO MAIN", {"    GOTO MAIN"}},
      {"MAIN EQU $"},
      {"    CLRF RESULT,0"},
      {"    MOVLW 1"},
      {"    MOVWF FLAGS,0"},
      {"    NOP;@USE@_TGOTO 1,FLAGS,0," + bitTestTarget + ",0",
       {"    BTFSC FLAGS,0,0", "    GOTO " + bitTestTarget}},
      {"    NOP;@USE@_GOTO DONE", {"    GOTO DONE"}},
      {bitTestTarget.substr(0, 59) + " EQU $"},
      {"    BSF RESULT,7,0"},
      {"    NOP;@USE@_GOTO DONE", {"    GOTO DONE"}},
      {bitTestTarget + " EQU $"},
      {"    BSF RESULT,0,0"},
      {"    MOVLW 0"},
      {"    IORLW 0"},
      // Z is set: the pair, or the BZ it folds into, jumps.
      {"    BTFSC STATUS,2,0"},
      {"    BRA " + foldTarget},
      {"    BSF RESULT,6,0"},
      {"    NOP;@USE@_GOTO DONE", {"    GOTO DONE"}},
      {foldTarget.substr(0, 59) + " EQU $"},
      {"    BSF RESULT,5,0"},
      {"    NOP;@USE@_GOTO DONE", {"    GOTO DONE"}},
      {foldTarget + " EQU $"},
      {"    BSF RESULT,1,0"},
      {"DONE BRA DONE"},
      {"    END"},
  };
}

using LongNamesEndToEnd = ToolchainTest;

TEST_F(LongNamesEndToEnd, JumpsGoToTheLabelNamedWholeNotToItsFirstCharacters) {
  const std::vector<ProgramLine> program = LongNamesProgram();
  TempFolder twinFolder;
  const RunOutput twinBuild = AssembleText(twinFolder, "twin.S", Render(program, true));
  ASSERT_TRUE(twinBuild.result.Succeeded()) << twinBuild.output;
  const SimulatorRun twin = Simulate(twinFolder, twinFolder / "twin.cod");
  ASSERT_EQ(RamByte(twin.ram, ResultAddress), RightWay) << twin.output;

  for (const std::string options : {"-l1", "-l2", "-l3", "-l1 -r", "-l3 -r"}) {
    TempFolder folder;
    const RunOutput first = AssembleText(folder, "prog.S", Render(program, false));
    ASSERT_TRUE(first.result.Succeeded()) << options << ": " << first.output;
    std::vector<std::string> args = {"-i" + IncludesDir(), options.substr(0, 3)};
    if (options.size() > 3) args.push_back("-r");
    args.push_back(folder / "prog.LST");
    const RunOutput run = RunProgram(folder, OptimiserPath(), args);
    ASSERT_TRUE(run.result.Succeeded()) << options << ": " << run.output;
    if (options.rfind("-l3", 0) == 0) {
      EXPECT_NE(ReadFile(folder / "prog.S").find("    BZ FOLDED_BRANCH_TARGET_"), std::string::npos) << options;
    }
    const SimulatorRun optimised = Simulate(folder, folder / "prog.cod");
    EXPECT_EQ(optimised.ram, twin.ram) << options << "\n" << ReadFile(folder / "prog.S");
  }
}

}  // namespace
