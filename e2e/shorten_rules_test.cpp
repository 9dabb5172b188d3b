// velkar-shorten's conversion rules through the real assembler: each rule once converted and
// once left alone for its reason, in one program whose lines carry a tag in their comment.
// The program, jump table and $-relative skip included, must run in gpsim as it did.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

using namespace e2e;

std::string ShortenPath() { return std::string(VELKAR_BINARY_DIR) + "/velkar-shorten"; }

// Each line that a rule is about carries "[tag]" in its comment.
const char* const kProgram = R"(	list p=18f452, r=dec
	include <p18f452.inc>
RESULT	equ	0x20
TALLY	equ	0x21
FLAGS	equ	0x22
INDEX	equ	0x23
SPARE	equ	0x24
twice	macro	where
	call	where	; [in macro]
	endm
	org	0
	goto	Main	; [reset vector]
	org	0x100
Main:	clrf	RESULT
	twice	Count
	goto	Goon	; [goto]
Goon	clrf	FLAGS
	call	Count	; [call]
	call	Count, 0	; [call 0]
	call	Count, FAST	; [call fast]
	rcall	Count	; [rcall]
	call	Count+2	; [call offset]
	btfsc	FLAGS, 0	; [single skip]
	goto	Over	; the jump over one word
	incf	RESULT, f
Over	movlw	1
	iorlw	0
	btfss	STATUS, Z	; [fold]
	goto	NonZero
	bsf	RESULT, 7
NonZero	decfsz	TALLY, f
	btfsc	FLAGS, 1	; [shadow]
	goto	Far
	btfsc	FLAGS, 2	; [own label]
Jump	goto	Far
	btfsc	FLAGS, 3	; [dollar skip]
	goto	$+6
	nop
	incf	RESULT, f
	movlw	2
	movwf	INDEX
	call	Table	; [call table]
	movlb	1	; [dead movlb]
	movlb	0
	bra	Far	; [bra]
Count	incf	RESULT, f
	return
Table	rlncf	INDEX, w
	addwf	PCL, f
	bra	Entry0	; [entry]
	bra	Entry1
	goto	Entry2	; [long entry]
Entry0	return
Entry1	incf	RESULT, f
	return
Entry2	movlb	1	; [kept movlb]
	movlb	0
	addwf	RESULT, f
	return
Sized	goto	Count	; [sized]
SizedEnd
SIZE	equ	SizedEnd - Sized
	goto	Count	; [marked] velkar:keep
i = 0
	while i < 2
	call	Count	; [while]
i += 1
	endw
	if 0
	call	Count	; [if 0]
	endif
Far	goto	Finish	; [far]
	org	0x2000
Finish	bra	Finish
	include	"helpers.inc"	; [included]
	end
)";

// Included files are not the user's program file: their calls and jumps stay as written,
// those of a file the included file includes too.
const char* const kHelpers = "Helper\tcall\tCount\n\tinclude \"more.inc\"\n";
const char* const kMore = "More\tgoto\tHelper\n\treturn\n";

void WriteRulesProgram(const TempFolder& folder) {
  WriteFile(folder / "rules.asm", kProgram);
  WriteFile(folder / "helpers.inc", kHelpers);
  WriteFile(folder / "more.inc", kMore);
}

struct Rule {
  const char* tag;
  const char* expected;  // "to FORM", "kept: reason text", or "as written" (converted, same form)
};

const Rule kRules[] = {
    {"reset vector", "kept: it stands at the reset vector"},
    {"goto", "to BRA"},
    {"call", "to RCALL"},
    {"call 0", "to RCALL"},
    {"call fast", "kept: a fast call"},
    {"rcall", "as written"},
    {"call offset", "kept: its operand is not a plain label"},
    {"in macro", "kept: it stands in a macro definition"},
    {"single skip", "to BTFSS (skips one word)"},
    {"fold", "to BNZ"},
    {"shadow", "kept: the instruction before it may skip it"},
    {"own label", "absent"},
    {"dollar skip", "kept: its operand counts from $"},
    {"call table", "to RCALL"},
    {"entry", "kept: it follows the computed jump"},
    {"long entry", "kept: it follows the computed jump"},
    {"sized", "kept: it lies between labels whose difference"},
    {"marked", "kept: the line is marked velkar:keep"},
    {"while", "kept: it stands in a WHILE loop"},
    {"if 0", "kept: the assembler made no code for it"},
    {"far", "as written"},
    {"bra", "as written"},
    {"included", "kept: 2 calls and jumps of helpers.inc stay as written"},
};

// The line number of each tag.
std::map<std::string, int> Tags(const std::string& program) {
  std::map<std::string, int> tags;
  const std::vector<std::string> lines = Lines(program);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t open = lines[i].find("; [");
    if (open != std::string::npos) tags[lines[i].substr(open + 3, lines[i].find(']', open) - open - 3)] = int(i) + 1;
  }
  return tags;
}

// What the report says of the candidate on `line`: "to FORM", "kept: reason", "as written" or "absent".
std::string Verdict(const std::string& report, int line) {
  const std::string at = "{\"line\":" + std::to_string(line) + ",";
  const std::size_t entry = report.find(at);
  if (entry == std::string::npos) {
    // A candidate the engine chose the form of is in no list when the form stayed as written.
    return report.find("\"line\":" + std::to_string(line) + "}") == std::string::npos ? "as written" : "listed";
  }
  const std::string object = report.substr(entry, report.find('}', entry) - entry);
  std::smatch m;
  if (std::regex_search(object, m, std::regex("\"to\":\"([^\"]*)\""))) return "to " + m.str(1);
  if (std::regex_search(object, m, std::regex("\"reason\":\"([^\"]*)\""))) return "kept: " + m.str(1);
  return "unknown";
}

using ShortenRulesTest = ToolchainTest;

TEST_F(ShortenRulesTest, EachRuleConvertsOrLeavesItsLineAsWrittenForItsReason) {
  TempFolder folder;
  WriteRulesProgram(folder);
  const RunOutput run =
      RunProgramIn(folder, folder.Path(), ShortenPath(), {"--report=report.json", "-o", "short.asm", "rules.asm"});
  ASSERT_TRUE(run.result.Succeeded()) << run.output;
  const std::string report = ReadFile(folder / "report.json");
  const std::map<std::string, int> tags = Tags(kProgram);
  for (const Rule& rule : kRules) {
    const std::string verdict = Verdict(report, tags.at(rule.tag));
    const std::string expected = rule.expected;
    if (expected == "absent") {
      // The pair is no candidate: its jump has a label of its own, and is shortened alone.
      EXPECT_EQ(verdict, "as written") << rule.tag;
      continue;
    }
    EXPECT_EQ(verdict.substr(0, expected.size()), expected) << rule.tag << "\n" << report;
  }
  // The jump with a label of its own is shortened as an instruction of its own.
  EXPECT_EQ(Verdict(report, tags.at("own label") + 1), "to BRA") << report;
  // Of the two MOVLBs the first goes, but for the pair in the table's code, whose size counts.
  EXPECT_NE(report.find("\"bank_selects_dropped\":[" + std::to_string(tags.at("dead movlb")) + "]"), std::string::npos)
      << report;

  // The output is the user's file but for the changed lines, and runs as the original did.
  const std::vector<std::string> before = Lines(kProgram);
  const std::vector<std::string> after = Lines(ReadFile(folder / "short.asm"));
  EXPECT_EQ(after[tags.at("call 0") - 1], "\trcall\tCount\t; [call 0]");
  EXPECT_EQ(after[tags.at("goto") - 1], "\tbra\tGoon\t; [goto]");
  for (const char* same : {"reset vector", "dollar skip", "entry", "long entry", "kept movlb", "call fast", "marked"})
    EXPECT_NE(std::find(after.begin(), after.end(), before[tags.at(same) - 1]), after.end()) << same;
  SimulatorRun runs[2];
  for (int i = 0; i < 2; ++i) {
    const std::string source = i == 0 ? "rules.asm" : "short.asm";
    const RunOutput built = RunProgramIn(folder, folder.Path(), FindOnPath("gpasm"), {"-o", "build.hex", source});
    ASSERT_TRUE(built.result.Succeeded()) << source << "\n" << built.output;
    runs[i] = Simulate(folder, folder / "build.cod", "Finish");
  }
  EXPECT_EQ(runs[1].ram, runs[0].ram);
  EXPECT_FALSE(runs[0].ram.empty());
  EXPECT_LT(ProgramBytes(ReadFile(folder / "build.hex")), 0x2000u + 2u);
}

// Without -r, the forms already short stay as written: the margins could only lengthen them.
TEST_F(ShortenRulesTest, WithMarginsShortFormsAreLeftAsWritten) {
  TempFolder folder;
  WriteRulesProgram(folder);
  const RunOutput run = RunProgramIn(folder, folder.Path(), ShortenPath(),
                                     {"--margins", "--report=report.json", "-o", "short.asm", "rules.asm"});
  ASSERT_TRUE(run.result.Succeeded()) << run.output;
  const std::string report = ReadFile(folder / "report.json");
  const std::map<std::string, int> tags = Tags(kProgram);
  for (const char* tag : {"rcall", "bra"})
    EXPECT_EQ(Verdict(report, tags.at(tag)).substr(0, 29), "kept: it is already short; wi") << tag << "\n" << report;
  EXPECT_EQ(Verdict(report, tags.at("call")), "to RCALL");
}

// Small programs, each about one rule: what the report says of its tagged lines, and the
// output runs to the same RESULT (0x20) as the program as written.
TEST_F(ShortenRulesTest, SmallProgramsKeepWhatTheyRelyOnAndRunAsTheyDid) {
  struct Case {
    const char* name;
    std::string program;
    std::vector<std::pair<std::string, std::string>> verdicts;  // tag, verdict as Verdict gives it
    int result;
  } cases[] = {
      // Without the processor's header STATUS is tested by its address: such a test with its
      // jump still becomes one conditional branch, and the output names no STATUS of its own.
      {"STATUS by its address",
       "\tlist p=18f452, r=dec\nRESULT\tequ\t0x20\n\torg\t0\n\tgoto\tStart\n\torg\t0x40\n"
       "Start\tclrf\tRESULT\n\tmovlw\t1\n\tiorlw\t0\n\tbtfsc\t0xFD8, 2\t; [by address]\n\tbra\tSkip\n"
       "\tbsf\tRESULT, 0\nSkip\tmovlw\t0\n\tiorlw\t0\n\tbtfss\t0xfd8, 2, 0\t; [access]\n"
       "\tgoto\tFinish\n\tbsf\tRESULT, 1\nFinish\tbra\tFinish\n\tend\n",
       {{"by address", "to BZ"}, {"access", "to BNZ"}},
       3},
      // A routine that adds 4 to its return address skips the GOTO after its call: that GOTO
      // keeps its 4 bytes.
      {"a return address moved",
       "\tlist p=18f452, r=dec\n\tinclude <p18f452.inc>\nRESULT\tequ\t0x20\n\torg\t0\n\tgoto\tStart\n"
       "\torg\t0x40\nStart\tclrf\tRESULT\n\tcall\tSkip4\t; [call]\n\tgoto\tBad\t; [skipped]\n"
       "\tincf\tRESULT, f\n\tincf\tRESULT, f\n\tgoto\tFinish\nBad\tbsf\tRESULT, 7\n\tgoto\tFinish\t; [after label]\n"
       "Skip4\tmovlw\t4\n\taddwf\tTOSL, f\n\tmovlw\t0\n\taddwfc\tTOSH, f\n\treturn\nFinish\tbra\tFinish\n\tend\n",
       {{"call", "to RCALL"}, {"skipped", "kept: the code after a call may be counted"}, {"after label", "to BRA"}},
       2},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    WriteFile(folder / "prog.asm", c.program);
    const RunOutput run =
        RunProgramIn(folder, folder.Path(), ShortenPath(), {"--report=report.json", "-o", "short.asm", "prog.asm"});
    ASSERT_TRUE(run.result.Succeeded()) << c.name << "\n" << run.output;
    const std::string report = ReadFile(folder / "report.json");
    const std::map<std::string, int> tags = Tags(c.program);
    for (const auto& [tag, expected] : c.verdicts)
      EXPECT_EQ(Verdict(report, tags.at(tag)).substr(0, expected.size()), expected) << c.name << ": " << tag << "\n" << report;
    EXPECT_EQ(ReadFile(folder / "short.asm").find("STATUS") != std::string::npos,
              c.program.find("STATUS") != std::string::npos)
        << c.name;
    SimulatorRun runs[2];
    for (int i = 0; i < 2; ++i) {
      const std::string source = i == 0 ? "prog.asm" : "short.asm";
      const RunOutput built = RunProgramIn(folder, folder.Path(), FindOnPath("gpasm"), {"-o", "build.hex", source});
      ASSERT_TRUE(built.result.Succeeded()) << c.name << ": " << source << "\n" << built.output;
      runs[i] = Simulate(folder, folder / "build.cod", "Finish");
      EXPECT_EQ(RamByte(runs[i].ram, 0x20), c.result) << c.name << ": " << source;
    }
    EXPECT_EQ(runs[1].ram, runs[0].ram) << c.name;
  }
}

// A computed jump lands in its table through PCLATH, which this program sets to 1 for the
// table at 0x108: shortening the calls before it would move the table into page 0. The code
// before it is then kept as written, and the program runs as it did.
TEST_F(ShortenRulesTest, AComputedJumpsTableStaysInItsPage) {
  std::string program = "\tlist p=18f452, r=dec\n\tinclude <p18f452.inc>\nRESULT equ 0x20\nINDEX equ 0x21\n"
                        "\torg 0\n\tgoto Main\nMain:\n";
  for (int i = 0; i < 60; ++i) program += "\tcall Sub\n";
  program += "\tmovlw 1\n\tmovwf PCLATH\n\tmovlw 2\n\tmovwf INDEX\n\tcall Table\nFinish\tbra Finish\nSub\treturn\n";
  for (int i = 0; i < 5; ++i) program += "\tnop\n";
  program += "Table\trlncf INDEX,w\n\taddwf PCL,f\n\tbra E0\n\tbra E1\n\tbra E2\nE0\tretlw 10\nE1\tretlw 11\n"
             "E2\tmovlw 12\n\tmovwf RESULT\n\treturn\n\tend\n";
  TempFolder folder;
  WriteFile(folder / "page.asm", program);
  const RunOutput run =
      RunProgramIn(folder, folder.Path(), ShortenPath(), {"--report=report.json", "-o", "short.asm", "page.asm"});
  ASSERT_TRUE(run.result.Succeeded()) << run.output;
  const std::string report = ReadFile(folder / "report.json");
  EXPECT_NE(report.find("to another 256-byte page"), std::string::npos) << report;
  SimulatorRun runs[2];
  for (int i = 0; i < 2; ++i) {
    const std::string source = i == 0 ? "page.asm" : "short.asm";
    const RunOutput built = RunProgramIn(folder, folder.Path(), FindOnPath("gpasm"), {"-o", "build.hex", source});
    ASSERT_TRUE(built.result.Succeeded()) << source << "\n" << built.output;
    runs[i] = Simulate(folder, folder / "build.cod", "Finish");
    EXPECT_EQ(RamByte(runs[i].ram, 0x20), 12) << source;
  }
  EXPECT_EQ(runs[1].ram, runs[0].ram);
}

// The example for the README: at every level, with -r and with --margins, it runs as written.
TEST_F(ShortenRulesTest, TheHandwrittenExampleRunsAsItDidAtEveryLevel) {
  TempFolder folder;
  fs::copy_file(ExamplesDir() + "/handwritten.asm", folder / "handwritten.asm");
  const RunOutput built = RunProgramIn(folder, folder.Path(), FindOnPath("gpasm"), {"-o", "original.hex", "handwritten.asm"});
  ASSERT_TRUE(built.result.Succeeded()) << built.output;
  const SimulatorRun original = Simulate(folder, folder / "original.cod", "Finish");
  ASSERT_FALSE(original.ram.empty());
  const std::uint32_t bytes = ProgramBytes(ReadFile(folder / "original.hex"));
  for (const char* level : {"-l1", "-l2", "-l3"}) {
    for (const char* reach : {"-r", "--margins"}) {
      const std::string where = std::string(level) + " " + reach;
      const RunOutput run =
          RunProgramIn(folder, folder.Path(), ShortenPath(), {level, reach, "-o", "short.asm", "handwritten.asm"});
      ASSERT_TRUE(run.result.Succeeded()) << where << "\n" << run.output;
      const RunOutput assembled = RunProgramIn(folder, folder.Path(), FindOnPath("gpasm"), {"-o", "short.hex", "short.asm"});
      ASSERT_TRUE(assembled.result.Succeeded()) << where << "\n" << assembled.output;
      EXPECT_EQ(Simulate(folder, folder / "short.cod", "Finish").ram, original.ram) << where;
      const std::uint32_t shortened = ProgramBytes(ReadFile(folder / "short.hex"));
      EXPECT_LT(shortened, bytes) << where;
      std::cout << "[ size     ] handwritten " << where << ": " << bytes << " -> " << shortened << " bytes\n";
    }
  }
}

}  // namespace
