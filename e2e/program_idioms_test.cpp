// Idioms of programs written by other people, through the whole chain: each small program in
// the compiler's placeholder style is assembled by our MpasmWin, optimised at levels 1 to 3,
// and run in gpsim against its long-form twin. Each is arranged so that a wrong rewrite of
// its idiom leaves different RAM or stops elsewhere; the rewritten source must also keep the
// idiom's lines as the assembler needs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

using namespace e2e;

// The processor and radix as the compiler writes them.
constexpr const char* kCompilerHeader = " LIST  P = 18F452, R = DEC";

// Characters and strings are data: 'a', the RETLW table's 'x' and 'y' and the bytes of
// "Hello" reach RAM as written, so an upper-cased quote changes RAM; so does a quoted tab
// that comes back as the blanks the listing shows it as.
constexpr const char* kQuotedProgram = R"asm(; quoted: characters and strings in RAM
STATUS EQU 0xFD8
POSTINC0 EQU 0xFEE
TABLAT EQU 0xFF5
TBLPTRL EQU 0xFF6
TBLPTRH EQU 0xFF7
TBLPTRU EQU 0xFF8
PCL EQU 0xFF9
LETTER EQU 0x020
MARKS EQU 0x021
TEXT EQU 0x030
    ORG 0
    NOP;@USE@_GOTO MAIN
; The mark at offset W (0 or 2), read from the table behind the jump; all in the first 256
; bytes, where PCLATH stays 0.
MARK EQU $
    addwf PCL,F,0
    retlw 'x'
    retlw 'y'
MAIN EQU $
    movlw 'a'
    movwf LETTER,0
    MOVLW 0
    NOP;@USE@_CALL MARK
    MOVWF MARKS,0
    MOVLW 2
    NOP;@USE@_CALL MARK
    MOVWF MARKS+1,0
    MOVLW UPPER GREETING
    MOVWF TBLPTRU,0
    MOVLW HIGH GREETING
    MOVWF TBLPTRH,0
    MOVLW LOW GREETING
    MOVWF TBLPTRL,0
    LFSR 0,TEXT
COPY EQU $
    TBLRD*+
    MOVF TABLAT,W,0
    MOVWF POSTINC0,0
    NOP;@USE@_TGOTO 0,STATUS,2,COPY,0
DONE BRA DONE
GREETING EQU $
)asm"
                                          "\tdb \"Hello\t!\",0\n"
                                          "    END\n";

// Every number is decimal only by the LIST directive (gpasm's own radix is hexadecimal):
// without it the loop would run 16 times and store 16.
constexpr const char* kRadixProgram = R"asm(; radix: a count of ten
STATUS EQU 0xFD8
COUNT EQU 0x020
TOTAL EQU 0x021
TEN EQU 0x022
    ORG 0
    NOP;@USE@_GOTO MAIN
STORE EQU $
    MOVWF TEN,0
    RETURN 0
MAIN EQU $
    CLRF TOTAL,0
    MOVLW 10
    NOP;@USE@_CALL STORE
    MOVWF COUNT,0
LOOP EQU $
    INCF TOTAL,F,0
    DECF COUNT,F,0
    NOP;@USE@_TGOTO 0,STATUS,2,LOOP,0
DONE BRA DONE
    END
)asm";

// SKPNC (BTFSC STATUS,0) skips the bit test, not the branch: with carry clear the branch is
// always taken. Folded into SKPNC + BZ, carry clear would skip the BZ and count instead.
constexpr const char* kSkipMnemonicProgram = R"asm(; skip mnemonic: SKPNC ahead of a bit test on zero
STATUS EQU 0xFD8
RESULT EQU 0x020
PASSED EQU 0x021
    ORG 0
    NOP;@USE@_GOTO MAIN
PASS EQU $
    BSF PASSED,0,0
    RETURN 0
MAIN EQU $
    CLRF RESULT,0
    CLRF PASSED,0
; 1 + 1: carry and zero clear
    MOVLW 1
    ADDLW 1
    SKPNC
    BTFSC STATUS,2,0
    BRA CLEAR_OR_ZERO
    INCF RESULT,F,0
CLEAR_OR_ZERO EQU $
    NOP;@USE@_CALL PASS
DONE BRA DONE
    END
)asm";

// The MOVWF uses the bank the first MOVLB selects; its comment naming a literal instruction
// does not make it a line the bank select may be dropped across. BSR is 0 from reset, so a
// dropped MOVLB 1 puts the mark at 0x020. No bank select comes just before the MOVLW 0x5A:
// the MOVLB 1 would then stand as that one's replacement, which the first sweep does not
// weigh again.
constexpr const char* kCommentedBankProgram = R"asm(; bank select: an instruction whose comment names MOVLW
STATUS EQU 0xFD8
B2_MARK EQU 0x240
    ORG 0
    NOP;@USE@_GOTO MAIN
MAIN EQU $
    MOVLW 0x5A
    MOVLB 1
    MOVWF 0x20,1 ; the mark of bank 1, then MOVLW 0xA5 for bank 2
    MOVLB 2
    MOVLW 0xA5
    MOVWF B2_MARK,1
    NOP;@USE@_GOTO DONE
    SETF B2_MARK,1
DONE BRA DONE
    END
)asm";

// Two skips on STATUS that are not the one-digit bit of STATUS in the access bank: "0x2" is
// bit 2 (zero), not bit 0 (carry), and ",1" reads 0xD8 of the bank BSR selects. Zero and
// carry and the banked register are set so that a fold into BNC or BZ takes the other path.
constexpr const char* kStatusOperandsProgram = R"asm(; bit tests on STATUS that must stay bit tests
STATUS EQU 0xFD8
RESULT EQU 0x020
BANKED_D8 EQU 0x1D8
    ORG 0
    NOP;@USE@_GOTO MAIN
MAIN EQU $
    CLRF RESULT,0
; 0 + 0: zero set, carry clear
    MOVLW 0
    ADDLW 0
    BTFSS STATUS,0x2
    BRA NOT_ZERO
    BSF RESULT,0,0
NOT_ZERO EQU $
; bank 1's register at 0xD8 has bit 2 set while zero is clear
    MOVLB 1
    MOVLW 0x04
    MOVWF BANKED_D8,1
    MOVLW 1
    ADDLW 1
    BTFSC STATUS,2,1
    BRA BANKED_SET
    BSF RESULT,1,0
BANKED_SET EQU $
    NOP;@USE@_TGOTO 1,RESULT,0,DONE,0
    SETF RESULT,0
DONE BRA DONE
    END
)asm";

struct RamExpectation {
  unsigned address;
  int value;
};

struct IdiomCase {
  const char* name;
  const char* header;  // the program's first lines: its processor and radix
  const char* program;
  // Runs of consecutive lines the rewritten source holds at every level.
  std::vector<std::vector<std::string>> kept;
  // Bytes the run leaves in RAM: what a wrong rewrite of the idiom would change.
  std::vector<RamExpectation> ram;
};

const IdiomCase kCases[] = {
    {"quoted characters and strings",
     kCompilerHeader,
     kQuotedProgram,
     {{"    MOVLW 'a'"}, {"    ADDWF PCL,F,0", "    RETLW 'x'", "    RETLW 'y'"}, {"        DB \"Hello\t!\",0"}},
     {{0x020, 'a'}, {0x021, 'x'}, {0x022, 'y'}, {0x030, 'H'}, {0x031, 'e'}, {0x034, 'o'}, {0x035, '\t'}, {0x037, 0}}},
    // Without its LIST line the new source has no processor, or reads 10 as sixteen.
    {"LIST with one blank",
     " list p=18f452, r=dec",
     kRadixProgram,
     {{" LIST P=18F452, R=DEC"}},
     {{0x021, 10}, {0x022, 10}}},
    // The listing expands tabs, and the new source is written from the listing.
    {"LIST with a tab before its operands",
     " list\tp=18f452,r=dec",
     kRadixProgram,
     {{ExpandTabs(" LIST\tP=18F452,R=DEC")}},
     {{0x021, 10}, {0x022, 10}}},
    {"tab-indented LIST",
     "\tlist\tp=18f452, r=dec",
     kRadixProgram,
     {{ExpandTabs("\tLIST\tP=18F452, R=DEC")}},
     {{0x021, 10}, {0x022, 10}}},
    {"LIST of the radix alone",
     "    processor 18f452\n list r=dec",
     kRadixProgram,
     {{"    PROCESSOR 18F452", " LIST R=DEC"}},
     {{0x021, 10}, {0x022, 10}}},
    {"SKPNC ahead of a bit test and branch",
     kCompilerHeader,
     kSkipMnemonicProgram,
     {{"    SKPNC", "    BTFSC STATUS,2,0", "    BRA CLEAR_OR_ZERO"}},
     {{0x020, 0}, {0x021, 1}}},
    {"comment naming MOVLW between bank selects",
     kCompilerHeader,
     kCommentedBankProgram,
     {{"    MOVLB 1", "    MOVWF 0X20,1 ; THE MARK OF BANK 1, THEN MOVLW 0XA5 FOR BANK 2", "    MOVLB 2"}},
     {{0x020, 0}, {0x120, 0x5A}, {0x240, 0xA5}}},
    {"bit in hexadecimal and banked STATUS",
     kCompilerHeader,
     kStatusOperandsProgram,
     {{"    BTFSS STATUS,0X2", "    BRA NOT_ZERO"}, {"    BTFSC STATUS,2,1", "    BRA BANKED_SET"}},
     {{0x020, 0x01}, {0x1D8, 0x04}}},
};

// Whether a lower-case letter stands outside the quoted text of a line's code: the rewritten
// source is upper case but for characters and strings, which the assembler takes as data.
bool LowerCaseOutsideQuotes(const std::string& line) {
  char quote = '\0';
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quote == '\0') {
      if (c == ';') return line.find_first_of("abcdefghijklmnopqrstuvwxyz", i) != std::string::npos;
      if (c >= 'a' && c <= 'z') return true;
      if (c == '\'' || c == '"') quote = c;
    } else if (c == '\\') {
      ++i;  // an escaped character, a quote too
    } else if (c == quote) {
      quote = '\0';
    }
  }
  return false;
}

class ProgramIdiomTest : public ToolchainTest {
 protected:
  // One case: its twin run once, then the program optimised and run at each level. A fatal
  // failure ends only this case, or only this level.
  static void CheckCase(const IdiomCase& c) {
    const std::string program = std::string(c.header) + "\n" + c.program;
    TempFolder twinFolder;
    const RunOutput twinBuild = AssembleText(twinFolder, "twin.S", LongFormTwin(program));
    ASSERT_TRUE(twinBuild.result.Succeeded()) << c.name << ": " << twinBuild.output;
    const SimulatorRun twin = Simulate(twinFolder, twinFolder / "twin.cod");
    ASSERT_EQ(twin.pc, Hex(SymbolValue(ReadFile(twinFolder / "twin.LST"), "DONE"))) << c.name << "\n" << twin.output;
    // The premise: the twin leaves the bytes a wrong rewrite would change.
    for (const RamExpectation& byte : c.ram)
      ASSERT_EQ(RamByte(twin.ram, byte.address), byte.value)
          << c.name << ": the twin's RAM at 0x" << std::hex << byte.address;
    for (int level = 1; level <= 3; ++level) CheckLevel(c, program, twin, level);
  }

  static void CheckLevel(const IdiomCase& c, const std::string& program, const SimulatorRun& twin, int level) {
    const std::string where = std::string(c.name) + " level " + std::to_string(level);
    TempFolder folder;
    const RunOutput first = AssembleText(folder, "prog.S", program);
    ASSERT_TRUE(first.result.Succeeded()) << where << ": " << first.output;
    std::vector<std::string> args = {"-l" + std::to_string(level), folder / "prog.LST"};
    if (level != 2) args.insert(args.begin(), "-i" + IncludesDir());
    const RunOutput run = RunProgram(folder, OptimiserPath(), args);
    ASSERT_TRUE(run.result.Succeeded()) << where << ": " << DescribeEnding("velkar-optimiser", run.result) << "\n"
                                        << run.output;

    const std::string text = ReadFile(folder / "prog.S");
    const std::vector<std::string> source = Lines(text);
    for (const std::vector<std::string>& kept : c.kept)
      EXPECT_TRUE(ContainsRun(source, kept)) << where << ": no run starting [" << kept.front() << "] in\n" << text;
    for (const std::string& line : source) {
      EXPECT_EQ(line.find("@USE@"), std::string::npos) << where << ": placeholder left in [" << line << "]";
      EXPECT_FALSE(LowerCaseOutsideQuotes(line)) << where << ": not upper case [" << line << "]";
    }

    const SimulatorRun optimised = Simulate(folder, folder / "prog.cod");
    EXPECT_EQ(optimised.pc, Hex(SymbolValue(ReadFile(folder / "prog.LST"), "DONE"))) << where << "\n"
                                                                                     << optimised.output;
    EXPECT_EQ(optimised.ram, twin.ram) << where;
  }
};

TEST_F(ProgramIdiomTest, EachIdiomKeepsItsLinesAndRunsLikeItsLongFormTwin) {
  for (const IdiomCase& c : kCases) {
    SCOPED_TRACE(c.name);
    CheckCase(c);
  }
}

}  // namespace
