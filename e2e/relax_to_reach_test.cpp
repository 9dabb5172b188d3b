// -r through the whole chain: placeholders at the edges of the PIC18's reach, and a large
// program whose labels lie everywhere between the margins and that reach, assembled by our
// MpasmWin, optimised, and run in gpsim against their long-form twins.
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

using namespace e2e;

// What a probe jumps with: each kind has its chain of forms, shortest first.
enum class Kind { Call, Jump, ZeroBranch, BitTest, DigitCarry };

std::vector<std::vector<std::string>> FormChain(Kind kind, const std::string& label) {
  switch (kind) {
    case Kind::Call:
      return {{"    RCALL " + label}, {"    CALL " + label}};
    case Kind::Jump:
      return {{"    BRA " + label}, {"    GOTO " + label}};
    case Kind::ZeroBranch:
      return {{"    BZ " + label},
              {"    BTFSC STATUS,2,0", "    BRA " + label},
              {"    BTFSC STATUS,2,0", "    GOTO " + label}};
    case Kind::BitTest:
      return {{"    BTFSC FLAGS,3,0", "    BRA " + label}, {"    BTFSC FLAGS,3,0", "    GOTO " + label}};
    case Kind::DigitCarry:
      return {{"    BTFSC STATUS,1,0", "    BRA " + label}, {"    BTFSC STATUS,1,0", "    GOTO " + label}};
  }
  return {};
}

std::string Placeholder(Kind kind, const std::string& label) {
  switch (kind) {
    case Kind::Call: return "    NOP;@USE@_CALL " + label;
    case Kind::Jump: return "    NOP;@USE@_GOTO " + label;
    case Kind::ZeroBranch: return "    NOP;@USE@_TGOTO 1,STATUS,2," + label + ",0";
    case Kind::BitTest: return "    NOP;@USE@_TGOTO 1,FLAGS,3," + label + ",0";
    case Kind::DigitCarry: return "    NOP;@USE@_TGOTO 1,STATUS,1," + label + ",0";
  }
  return "";
}

// What makes the jump on a bit taken: Z, the RAM bit, DC set.
std::vector<std::string> Setup(Kind kind) {
  switch (kind) {
    case Kind::ZeroBranch: return {"    MOVLW 0", "    ANDLW 0"};
    case Kind::BitTest: return {"    BSF FLAGS,3,0"};
    case Kind::DigitCarry: return {"    MOVLW 0x0F", "    ADDLW 1"};
    default: return {};
  }
}

std::int32_t Bytes(const std::vector<std::string>& lines) { return 2 * static_cast<std::int32_t>(lines.size()); }

// One placeholder whose label lies `delta` bytes from it in the first listing, with nothing
// between them that grows: -r writes the form `step` of its chain, and the one before that
// one (where there is one) does not reach.
struct Probe {
  Kind kind;
  std::int32_t delta;
  std::size_t step;
};

// The probes of a program, one after the other. Each counts its label's visit in HIT+i; the
// words that only pad the distance set WRONG, should they ever run. A call returns to a GOTO
// over its padding; a backward probe is entered by a GOTO over its label.
// `place(i)` gives the lines in the place of probe i's placeholder.
template <typename Place>
std::string ProbeProgram(const std::vector<Probe>& probes, Place place) {
  std::string s = " LIST P = 18F452, R = DEC\nSTATUS EQU 0xFD8\nFLAGS EQU 0x010\nWRONG EQU 0x011\nHIT EQU 0x020\n"
                  "    ORG 0\n    CLRF FLAGS,0\n    CLRF WRONG,0\n";
  const auto pad = [&](std::int32_t bytes) {
    for (std::int32_t b = 0; b < bytes; b += 2) s += "    SETF WRONG,0\n";
  };
  for (std::size_t i = 0; i < probes.size(); ++i) {
    const Probe& p = probes[i];
    const std::string n = std::to_string(i);
    const std::string label = "P" + n, end = "P" + n + "_END", entry = "P" + n + "_ENTRY";
    const bool call = p.kind == Kind::Call;
    const std::vector<std::string> setup = Setup(p.kind);
    const std::string visit = "    INCF HIT+" + n + ",F,0\n";
    const std::string leave = call ? "    RETURN 0\n" : "    GOTO " + end + "\n";
    if (p.delta > 0) {
      for (const std::string& line : setup) s += line + "\n";
      s += place(i);
      if (call) s += "    GOTO " + end + "\n";
      pad(p.delta - 2 - (call ? 4 : 0));
      s += label + " EQU $\n" + visit + (call ? leave : "");
    } else {
      s += "    GOTO " + entry + "\n" + label + " EQU $\n" + visit + leave;
      pad(-p.delta - 2 - (call ? 2 : 4) - Bytes(setup));
      s += entry + " EQU $\n";
      for (const std::string& line : setup) s += line + "\n";
      s += place(i);
    }
    s += end + " EQU $\n";
  }
  return s + "DONE EQU $\n    BRA DONE\n    END\n";
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Assembles `program` as the compiler's build does, optimises it with `options` at `level`,
// and runs it in gpsim: it must stop at DONE with the RAM of the twin. Gives the optimised
// source's lines and the bytes of code.
struct Optimised {
  std::vector<std::string> source;
  std::uint32_t bytes = 0;
  std::string folded;  // conditions folded, as the report gives them
};

void OptimiseAndRun(const std::string& where, const std::string& program, const std::vector<std::string>& options,
                    int level, const SimulatorRun& twin, Optimised& optimised) {
  TempFolder folder;
  const RunOutput first = AssembleText(folder, "prog.S", program);
  ASSERT_TRUE(first.result.Succeeded()) << where << ": " << first.output;
  std::vector<std::string> args = options;
  const std::string report = folder / "report.json";
  args.insert(args.end(), {"-l" + std::to_string(level), "-i" + IncludesDir(), "--report=" + report, folder / "prog.LST"});
  const RunOutput run = RunProgram(folder, OptimiserPath(), args);
  ASSERT_TRUE(run.result.Succeeded()) << where << ": " << DescribeEnding("velkar-optimiser", run.result) << "\n"
                                      << run.output;
  const bool relax = std::find(options.begin(), options.end(), "-r") != options.end();
  EXPECT_EQ(JsonField(ReadFile(report), "assemblies"), AssembliesExpected(level, relax)) << where;
  optimised.folded = JsonField(ReadFile(report), "conditions_folded");
  optimised.source = Lines(ReadFile(folder / "prog.S"));
  optimised.bytes = ProgramBytes(ReadFile(folder / "prog.hex"));
  const SimulatorRun ran = Simulate(folder, folder / "prog.cod");
  EXPECT_EQ(ran.pc, Hex(SymbolValue(ReadFile(folder / "prog.LST"), "DONE"))) << where << "\n" << ran.output;
  EXPECT_EQ(ran.ram, twin.ram) << where;
}

// The twin assembled and run; it must stop at DONE.
void RunTwin(const std::string& program, SimulatorRun& twin, std::uint32_t& bytes) {
  TempFolder folder;
  const RunOutput build = AssembleText(folder, "twin.S", LongFormTwin(program));
  ASSERT_TRUE(build.result.Succeeded()) << build.output;
  twin = Simulate(folder, folder / "twin.cod");
  ASSERT_EQ(twin.pc, Hex(SymbolValue(ReadFile(folder / "twin.LST"), "DONE"))) << twin.output;
  bytes = ProgramBytes(ReadFile(folder / "twin.hex"));
}

using RelaxToReachEndToEnd = ToolchainTest;

// Each kind at the last byte its form reaches, forward and backward, and one word beyond. The
// form one step shorter than what -r writes beyond the edge is refused by gpasm: the edges are
// the assembler's as well as the optimiser's.
TEST_F(RelaxToReachEndToEnd, FormsAtTheEdgesOfTheirReachRunLikeTheLongForms) {
  const std::vector<std::vector<Probe>> programs = {
      {{Kind::Call, 2048, 0}, {Kind::Call, 2050, 1}, {Kind::Call, -2046, 0}, {Kind::Call, -2048, 1}},
      {{Kind::Jump, 2048, 0}, {Kind::Jump, 2050, 1}, {Kind::Jump, -2046, 0}, {Kind::Jump, -2048, 1}},
      {{Kind::ZeroBranch, 256, 0},
       {Kind::ZeroBranch, 258, 1},
       {Kind::ZeroBranch, -254, 0},
       {Kind::ZeroBranch, -256, 1},
       {Kind::ZeroBranch, 2048, 1},
       {Kind::ZeroBranch, 2050, 2},
       {Kind::ZeroBranch, -2044, 1},
       {Kind::ZeroBranch, -2046, 2}},
      {{Kind::BitTest, 2048, 0},
       {Kind::BitTest, 2050, 1},
       {Kind::BitTest, -2044, 0},
       {Kind::BitTest, -2046, 1},
       {Kind::DigitCarry, 2048, 0},
       {Kind::DigitCarry, -2046, 1}},
  };
  for (const std::vector<Probe>& probes : programs) {
    const std::string program =
        ProbeProgram(probes, [&](std::size_t i) { return Placeholder(probes[i].kind, "P" + std::to_string(i)) + "\n"; });
    SimulatorRun twin;
    std::uint32_t twinBytes = 0;
    ASSERT_NO_FATAL_FAILURE(RunTwin(program, twin, twinBytes));
    for (std::size_t i = 0; i < probes.size(); ++i)
      ASSERT_EQ(RamByte(twin.ram, 0x20 + static_cast<unsigned>(i)), 1) << "the twin visits probe " << i;

    for (int level = 1; level <= 3; ++level) {
      Optimised optimised;
      const std::string where = "level " + std::to_string(level) + " -r";
      ASSERT_NO_FATAL_FAILURE(OptimiseAndRun(where, program, {"-r"}, level, twin, optimised));
      for (std::size_t i = 0; i < probes.size(); ++i) {
        const std::vector<std::string> written = FormChain(probes[i].kind, "P" + std::to_string(i))[probes[i].step];
        EXPECT_TRUE(ContainsRun(optimised.source, written))
            << where << ": probe " << i << " at " << probes[i].delta << " not written as [" << written.front() << "]";
      }
    }

    // Every probe as -r writes it assembles; probe i one form shorter does not.
    const auto written = [&](std::size_t shortened) {
      return ProbeProgram(probes, [&](std::size_t k) {
        return Joined(FormChain(probes[k].kind, "P" + std::to_string(k))[probes[k].step - (k == shortened ? 1 : 0)]);
      });
    };
    {
      TempFolder folder;
      const RunOutput build = AssembleText(folder, "written.S", written(probes.size()));
      ASSERT_TRUE(build.result.Succeeded()) << build.output;
    }
    for (std::size_t i = 0; i < probes.size(); ++i) {
      if (probes[i].step == 0) continue;
      TempFolder folder;
      EXPECT_FALSE(AssembleText(folder, "shorter.S", written(i)).result.Succeeded())
          << "probe " << i << " one form shorter at " << probes[i].delta << " bytes assembled";
    }
  }
}

// A large program in the compiler's style: blocks run one after the other but stored in a
// shuffled order, each calling a routine stored anywhere, with a forward branch on Z, a skip +
// BRA on the carry written out by the compiler, and a backward loop, each over padding of 120
// to 300 bytes that holds calls of its own, and a jump over one word on a RAM bit. Every byte it
// leaves in RAM depends on the way it went.
std::string LargeProgram(int blocks) {
  std::mt19937 random(13);
  const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
  const auto block = [](int k) { return "B" + std::to_string(k); };
  const char* filler[] = {"    INCF CNT,F,0", "    RLNCF MIX,F,0", "    ADDWF CNT,F,0", "    XORWF MIX,F,0",
                          "    COMF TMP,F,0"};
  const auto pad = [&](std::string& s, int words) {
    for (int w = 0; w < words; ++w)
      s += w % 25 == 24 ? "    NOP;@USE@_CALL S" + std::to_string(pick(blocks)) + "\n"
                        : std::string(filler[pick(5)]) + "\n";
  };
  std::vector<int> stored(blocks);
  for (int k = 0; k < blocks; ++k) stored[k] = k;
  for (int k = 0; k + 1 < blocks; ++k) std::swap(stored[k], stored[k + pick(std::min(5, blocks - k))]);

  std::string s = " LIST P = 18F452, R = DEC\nSTATUS EQU 0xFD8\nMIX EQU 0x010\nCNT EQU 0x011\nTMP EQU 0x012\n"
                  "LOOPC EQU 0x013\nLOG EQU 0x100\n    ORG 0\n    CLRF MIX,0\n    CLRF CNT,0\n    CLRF TMP,0\n"
                  "    NOP;@USE@_GOTO B0\n";
  for (const int k : stored) {
    const std::string b = block(k);
    s += b + " EQU $\n    MOVLW " + std::to_string(pick(256)) + "\n    XORWF MIX,F,0\n    RLNCF MIX,F,0\n";
    s += "    NOP;@USE@_CALL S" + std::to_string(pick(blocks)) + "\n";
    s += "    MOVF MIX,W,0\n    ANDLW " + std::to_string(1 + pick(255)) + "\n";
    // Folded with -r at level 3 where its conditional branch reaches B_A.
    s += "    BTFSC STATUS,0,0\n    BRA " + b + "_A\n";
    s += "    NOP;@USE@_TGOTO " + std::to_string(pick(2)) + ",STATUS,2," + b + "_A,0\n";
    pad(s, 60 + pick(91));
    s += b + "_A EQU $\n    MOVLW 2\n    MOVWF LOOPC,0\n" + b + "_L EQU $\n";
    pad(s, 60 + pick(81));
    s += "    DECF LOOPC,F,0\n    NOP;@USE@_TGOTO 0,STATUS,2," + b + "_L,0\n";
    s += "    NOP;@USE@_TGOTO 1,MIX," + std::to_string(pick(8)) + "," + b + "_S,0\n    INCF CNT,F,0\n" + b + "_S EQU $\n";
    s += "    MOVFF MIX,LOG+" + std::to_string(k) + "\n";
    s += "    NOP;@USE@_GOTO " + (k + 1 < blocks ? block(k + 1) : std::string("DONE")) + "\n";
    s += "S" + std::to_string(k) + " EQU $\n    MOVLW " + std::to_string(pick(256)) + "\n    ADDWF MIX,F,0\n    RETURN 0\n";
  }
  return s + "DONE EQU $\n    BRA DONE\n    END\n";
}

TEST_F(RelaxToReachEndToEnd, LargeProgramRunsLikeItsTwinAtEveryLevelAndIsSmallerThanWithoutIt) {
  const std::string program = LargeProgram(48);
  SimulatorRun twin;
  std::uint32_t twinBytes = 0;
  ASSERT_NO_FATAL_FAILURE(RunTwin(program, twin, twinBytes));
  for (int level = 1; level <= 3; ++level) {
    const std::string where = "large program level " + std::to_string(level);
    Optimised margins, relaxed;
    ASSERT_NO_FATAL_FAILURE(OptimiseAndRun(where, program, {}, level, twin, margins));
    ASSERT_NO_FATAL_FAILURE(OptimiseAndRun(where + " -r", program, {"-r"}, level, twin, relaxed));
    std::cout << "[ size     ] " << where << ": " << margins.bytes << " bytes, with -r " << relaxed.bytes
              << " (long form " << twinBytes << "); conditions folded " << margins.folded << ", with -r "
              << relaxed.folded << "\n";
    EXPECT_LT(relaxed.bytes, margins.bytes) << where;
  }
}

}  // namespace
