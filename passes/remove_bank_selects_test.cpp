#include "passes/remove_bank_selects.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "listing/listing_test_support.h"
#include "listing/pending_source.h"
#include "passes/shorten_calls_and_jumps.h"
#include "passes/skip_instruction.h"

namespace {

const std::string End = "    END";
std::string Movlb(int bank) { return "    MOVLB " + std::to_string(bank); }

// The fixture is the run state the pass works on.
class RemoveBankSelectsTest : public ::testing::Test, protected Run {
 protected:
  void SetUp() override { SourceFileName = folder.File("PROG.S"); }
  bool RemoveBankSelects() { return ::RemoveBankSelects(*this, progress); }

  struct Case {
    const char* name;
    Lines input;
    Lines output;
  };
  void Check(const Case& c) {
    WriteBytes(SourceFileName, JoinCrLf(c.input));
    EXPECT_TRUE(RemoveBankSelects()) << c.name;
    EXPECT_EQ(TestTempDir::Read(SourceFileName), JoinCrLf(c.output)) << c.name;
  }

  TestTempDir folder;
  RecordingProgress progress;
};

TEST_F(RemoveBankSelectsTest, RunsOfAdjacentBankSelectsKeepTheirLastOverride) {
  const Case cases[] = {
      {"two", {Movlb(1), Movlb(2), End}, {Movlb(2), End}},
      {"two equal", {Movlb(1), Movlb(1), End}, {Movlb(1), End}},
      {"three", {Movlb(1), Movlb(2), Movlb(3), End}, {Movlb(3), End}},
      {"four", {Movlb(1), Movlb(2), Movlb(3), Movlb(4), End}, {Movlb(4), End}},
      {"five leave the fourth and fifth", {Movlb(1), Movlb(2), Movlb(3), Movlb(4), Movlb(5), End},
       {Movlb(4), Movlb(5), End}},
      {"single", {"    CLRF X", Movlb(1), "    CLRF Y", End}, {"    CLRF X", Movlb(1), "    CLRF Y", End}},
      {"survivor's comment upper-cased", {Movlb(1), "    movlb 2 ; bank two", End}, {"    MOVLB 2 ; BANK TWO", End}},
      {"tabs before the mnemonic", {"\tMOVLB 1", "\t\tMOVLB 2", End}, {Movlb(2), End}},
      {"tab after the mnemonic is no MOVLB", {"    MOVLB\t1", "    movlb\t2", End}, {"    MOVLB\t1", "    MOVLB\t2", End}},
      {"tab only in the candidate", {Movlb(1), "    MOVLB\t2", End}, {Movlb(1), "    MOVLB\t2", End}},
      {"a comma ends the mnemonic too", {"    MOVLB,1", Movlb(2), End}, {Movlb(2), End}},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(RemoveBankSelectsTest, OneInterveningLabelOrLiteralLineInTheFirstSweepOnly) {
  const Case cases[] = {
      {"EQU $ label", {Movlb(1), "L1 EQU $", Movlb(2), End}, {"L1 EQU $", Movlb(2), End}},
      {"MOVLW", {Movlb(1), "    MOVLW 5", Movlb(2), End}, {"    MOVLW 5", Movlb(2), End}},
      {"IORLW", {Movlb(1), "    IORLW 5", Movlb(2), End}, {"    IORLW 5", Movlb(2), End}},
      {"XORLW", {Movlb(1), "    XORLW 5", Movlb(2), End}, {"    XORLW 5", Movlb(2), End}},
      {"SUBLW", {Movlb(1), "    SUBLW 5", Movlb(2), End}, {"    SUBLW 5", Movlb(2), End}},
      {"ANDLW", {Movlb(1), "    ANDLW 5", Movlb(2), End}, {"    ANDLW 5", Movlb(2), End}},
      {"ADDLW lower case", {Movlb(1), "    addlw 5", Movlb(2), End}, {"    ADDLW 5", Movlb(2), End}},
      {"two intervening lines", {Movlb(1), "    MOVLW 5", "L1 EQU $", Movlb(2), End},
       {Movlb(1), "    MOVLW 5", "L1 EQU $", Movlb(2), End}},
      {"blank line", {Movlb(1), "", Movlb(2), End}, {Movlb(1), "", Movlb(2), End}},
      {"comment line", {Movlb(1), "; select bank", Movlb(2), End}, {Movlb(1), "; SELECT BANK", Movlb(2), End}},
      {"comment holding a searched text", {Movlb(1), "; movlw here", Movlb(2), End}, {"; MOVLW HERE", Movlb(2), End}},
      // An instruction that may use the bank stays one, whatever its comment says.
      {"searched text in an instruction's comment", {Movlb(1), "    MOVWF 0x20,1 ; then MOVLW 5", Movlb(2), End},
       {Movlb(1), "    MOVWF 0X20,1 ; THEN MOVLW 5", Movlb(2), End}},
      {"searched text quoted in the code", {Movlb(1), "    MOVLW ';' ; MOVLW ", Movlb(2), End},
       {"    MOVLW ';' ; MOVLW ", Movlb(2), End}},
      {"searched text without its blank", {Movlb(1), "; USE MOVLW", Movlb(2), End}, {Movlb(1), "; USE MOVLW", Movlb(2), End}},
      {"other instruction", {Movlb(1), "    CLRF X", Movlb(2), End}, {Movlb(1), "    CLRF X", Movlb(2), End}},
      {"EQU without $", {Movlb(1), "X EQU 5", Movlb(2), End}, {Movlb(1), "X EQU 5", Movlb(2), End}},
      {"second sweep allows none", {Movlb(1), "    MOVLW 5", Movlb(2), "    MOVLW 6", Movlb(3), End},
       {"    MOVLW 5", Movlb(2), "    MOVLW 6", Movlb(3), End}},
      {"survivor not examined again in its sweep", {Movlb(1), "    MOVLW 5", Movlb(2), Movlb(3), End},
       {"    MOVLW 5", Movlb(3), End}},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(RemoveBankSelectsTest, InlineAssemblerBlocksAreCopiedInTheirOwnCase) {
  const Case cases[] = {
      {"bank selects around and inside a block",
       {Movlb(1), ";[S@I@ASM]", "    movlb 2", "    movlb 3", ";[E@I@ASM]", "    movlb 4", End},
       {Movlb(1), ";[S@I@ASM]", "    movlb 2", "    movlb 3", ";[E@I@ASM]", Movlb(4), End}},
      {"start line keeps only its marker", {"  \t;[S@I@ASM] inline code", "\tmovwf x", ";[E@I@ASM] tail", "    nop", End},
       {";[S@I@ASM]", "\tmovwf x", ";[E@I@ASM] tail", "    NOP", End}},
      {"a lower-case end marker does not close",
       {";[S@I@ASM]", ";[e@i@asm]", "    movlb 1", "  ;[E@I@ASM]", "    movlb 2", "    movlb 3", End},
       {";[S@I@ASM]", ";[e@i@asm]", "    movlb 1", "  ;[E@I@ASM]", Movlb(3), End}},
      {"marker not first is an ordinary line", {"    NOP ;[S@I@ASM]", Movlb(1), Movlb(2), End},
       {"    NOP ;[S@I@ASM]", Movlb(2), End}},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(RemoveBankSelectsTest, WritesUpperCaseAsciiOnlyWithCrLfWhateverTheLineEnds) {
  WriteBytes(SourceFileName,
                        "    movlb 1\r    movlb 2\n\n    movlw 0x1f ; caf\xc3\xa9\r\n    movlb 3\n    end");
  ASSERT_TRUE(RemoveBankSelects());
  EXPECT_EQ(TestTempDir::Read(SourceFileName),
            JoinCrLf({Movlb(2), "", "    MOVLW 0X1F ; CAF\xc3\xa9", Movlb(3), End}));
}

TEST_F(RemoveBankSelectsTest, QuotedTextKeepsItsCase) {
  WriteBytes(SourceFileName, JoinCrLf({"    movlw 'a' ; 'b'", "    movlb 1 ; \"x\"", "    movlb 2 ; 'y'", End}));
  ASSERT_TRUE(RemoveBankSelects());
  EXPECT_EQ(TestTempDir::Read(SourceFileName), JoinCrLf({"    MOVLW 'a' ; 'B'", "    MOVLB 2 ; 'Y'", End}));
}

TEST_F(RemoveBankSelectsTest, ShowsItsMessageButNeitherGaugeNorRepaint) {
  WriteBytes(SourceFileName, JoinCrLf({Movlb(1), Movlb(2), End}));
  ASSERT_TRUE(RemoveBankSelects());
  EXPECT_EQ(progress.message, "Optimising. Please Wait...");
  EXPECT_TRUE(progress.positionsAtRepaint.empty());
  EXPECT_TRUE(progress.maxima.empty());
  EXPECT_TRUE(progress.positions.empty());
}

// A skip instruction skips the one instruction after it: a MOVLB in that place may only be
// taken away together with the skip's meaning, so it stays.
TEST_F(RemoveBankSelectsTest, BankSelectsInTheShadowOfASkipStay) {
  const Case cases[] = {
      {"skip before a pair", {"    BTFSS FLAGS,0", Movlb(1), Movlb(2), End},
       {"    BTFSS FLAGS,0", Movlb(1), Movlb(2), End}},
      {"skip seen past comment, blank and label", {"\tbtfss\tflags,0", "; c", "", "L1", Movlb(1), Movlb(2), End},
       {"\tBTFSS\tFLAGS,0", "; C", "", "L1", Movlb(1), Movlb(2), End}},
      {"skip before a pair with an intervening line", {"    DECFSZ N,F", Movlb(1), "    MOVLW 5", Movlb(2), End},
       {"    DECFSZ N,F", Movlb(1), "    MOVLW 5", Movlb(2), End}},
      {"skip ending an inline block", {";[S@I@ASM]", "\tbtfss\tx,0", ";[E@I@ASM]", Movlb(1), Movlb(2), End},
       {";[S@I@ASM]", "\tbtfss\tx,0", ";[E@I@ASM]", Movlb(1), Movlb(2), End}},
      {"skip as the intervening line", {Movlb(1), "    BTFSS X,0 ; MOVLW ", Movlb(2), End},
       {Movlb(1), "    BTFSS X,0 ; MOVLW ", Movlb(2), End}},
      {"any instruction between", {"    BTFSS FLAGS,0", "    CLRF X", Movlb(1), Movlb(2), End},
       {"    BTFSS FLAGS,0", "    CLRF X", Movlb(2), End}},
      {"skip only in a comment", {"    CLRF X ; BTFSS", Movlb(1), Movlb(2), End}, {"    CLRF X ; BTFSS", Movlb(2), End}},
      {"the rest of a run still goes", {"    INCFSZ N,F", Movlb(1), Movlb(2), Movlb(3), End},
       {"    INCFSZ N,F", Movlb(1), Movlb(3), End}},
      // After the first sweep a skipped MOVLB 1 stands right before the pair MOVLB 3, MOVLB 4:
      // the second sweep must keep it too.
      {"second sweep", {"    TSTFSZ N", Movlb(1), Movlb(2), Movlb(3), Movlb(4), End},
       {"    TSTFSZ N", Movlb(1), Movlb(4), End}},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(RemoveBankSelectsTest, FailureLeavesTheSourceAsItWas) {
  struct Failure {
    const char* name;
    std::string source;
  } failures[] = {
      {"empty file", ""},
      {"bank select on the last line", JoinCrLf({"    NOP", Movlb(1)})},
      {"skipped bank select on the last line", JoinCrLf({"    BTFSS X,0", Movlb(1)})},
      {"intervening line last", JoinCrLf({"    NOP", Movlb(1), "    MOVLW 5"})},
      {"block not closed", JoinCrLf({";[S@I@ASM]", "    movlb 1", Movlb(2), Movlb(3)})},
      {"block closed only in lower case", JoinCrLf({";[S@I@ASM]", ";[e@i@asm]", End})},
  };
  for (const Failure& f : failures) {
    WriteBytes(SourceFileName, f.source);
    EXPECT_FALSE(RemoveBankSelects()) << f.name;
    EXPECT_EQ(TestTempDir::Read(SourceFileName), f.source) << f.name;
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"PROG.S"}) << f.name;
  }
  SourceFileName = folder.File("MISSING.S");
  EXPECT_FALSE(RemoveBankSelects());
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"PROG.S"});
}

// The first stage hands the shortened source to the sweeps as a stream; read back from a file
// it would be cut into lines at every CR and upper-cased line by line. Both ways give the same
// file.
TEST_F(RemoveBankSelectsTest, StreamedFromTheShorteningAsReadBackFromTheFile) {
  struct Case {
    const char* name;
    Lines sources;  // the listing's source texts
    bool secondStage;  // inline-assembler markers kept
  } cases[] = {
      {"plain lines", {"    MOVLB 1", "    MOVLB 2", "    MOVLW 'a'"}, false},
      {"a CR inside quoted text", {"    DB 'a\rb' ; C", "    MOVLB 1", "    MOVLB 2"}, false},
      {"a CR before a bank select", {"    MOVLB 1\r    MOVLB 2", "    CLRF X"}, false},
      // Inside inline assembler a piece is taken as it stands, in the case the file holds it.
      {"a CR inside quotes in inline assembler", {";[S@I@ASM]", "db 'a\rb' ; c", ";[E@I@ASM]"}, true},
      {"a CR ending inline assembler", {";[S@I@ASM]", "movlb 1\r;[E@I@ASM]\rmovlb 2", "    MOVLB 3"}, true},
      {"a CR before a MOVLB that stays", {"    MOVLB 1", "movwf 'x'\rmovlb 'q'", "    CLRF X"}, false},
  };
  for (const Case& c : cases) {
    TestRun listing;
    Lines lines;
    for (const std::string& source : c.sources) lines.push_back(ListingLine(-1, source));
    listing.SetListing(lines);
    listing.SetSymbols({});
    listing.SourceFileName = SourceFileName;
    listing.SecondStage = c.secondStage;

    listing.HoldNewSource = true;
    ASSERT_TRUE(ShortenCallsAndJumps(listing, progress)) << c.name;
    ::RemoveBankSelects(listing, progress);
    ASSERT_TRUE(WritePendingSource(listing)) << c.name;
    const std::string streamed = TestTempDir::Read(SourceFileName);

    listing.HoldNewSource = false;
    ASSERT_TRUE(ShortenCallsAndJumps(listing, progress)) << c.name;
    ::RemoveBankSelects(listing, progress);
    EXPECT_EQ(streamed, TestTempDir::Read(SourceFileName)) << c.name;
  }
}

// The sweeps take the source as a stream and hold back only the lines a decision waits for.
// On random sources they must decide exactly as two sweeps over the whole list of lines do,
// written here the plain way: each sweep walks the list by index and looks ahead and back as
// far as it needs.
class ListSweepReference {
 public:
  // False where a sweep reads past the last line.
  static bool Sweep(const Lines& input, bool allowIntervening, Lines& output) {
    output.clear();
    if (input.empty()) return false;
    std::size_t index = 0;
    while (index < input.size()) {
      const std::string current = Upper(input[index]);
      if (FirstToken(current) == ";[S@I@ASM]") {
        output.push_back(";[S@I@ASM]");
        do {
          if (++index >= input.size()) return false;
          output.push_back(input[index]);
        } while (FirstToken(input[index]) != ";[E@I@ASM]");
        ++index;
      } else if (FirstToken(current) == "MOVLB") {
        if (index + 1 >= input.size()) return false;
        std::size_t candidate = index + 1;
        const std::string intervening = Upper(input[index + 1]);
        bool hasIntervening = false;
        if (allowIntervening && Intervening(intervening)) {
          hasIntervening = true;
          if (++candidate >= input.size()) return false;
        }
        const std::string candidateText = Upper(input[candidate]);
        const bool maySkip = hasIntervening && ClassifySkipLine(intervening) == SkipLineKind::SkipInstruction;
        if (FirstToken(candidateText) == "MOVLB" && !maySkip && !Shadowed(input, index)) {
          if (hasIntervening) output.push_back(intervening);
          output.push_back("    MOVLB " + RestAfterFirstToken(candidateText));
          index = candidate + 1;
        } else {
          output.push_back(current);
          ++index;
        }
      } else {
        output.push_back(current);
        ++index;
      }
    }
    return true;
  }

 private:
  static std::string Upper(const std::string& text) {
    std::string upper;
    UpperCodeInto(text, upper);
    return upper;
  }
  static std::size_t TokenStart(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
    return start;
  }
  static std::string FirstToken(const std::string& text) {
    const std::size_t start = TokenStart(text);
    std::size_t end = start;
    while (end < text.size() && text[end] != ' ' && text[end] != ',') ++end;
    return text.substr(start, end - start);
  }
  static std::string RestAfterFirstToken(const std::string& text) {
    std::size_t pos = TokenStart(text);
    while (pos < text.size() && text[pos] != ' ' && text[pos] != ',') ++pos;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    return text.substr(pos);
  }
  static bool Holds(const std::string& text) {
    for (const char* searched : {"EQU $", "MOVLW ", "IORLW ", "XORLW ", "SUBLW ", "ANDLW ", "ADDLW "})
      if (text.find(searched) != std::string::npos) return true;
    return false;
  }
  static bool Intervening(const std::string& upper) {
    const std::string code = upper.substr(0, std::min(upper.size(), CommentStart(upper)));
    return Holds(code) || (code.find_first_not_of(" \t") == std::string::npos && Holds(upper));
  }
  static bool Shadowed(const Lines& input, std::size_t index) {
    while (index-- > 0) {
      const SkipLineKind kind = ClassifySkipLine(input[index]);
      if (kind != SkipLineKind::PassedOver) return kind == SkipLineKind::SkipInstruction;
    }
    return false;
  }
};

TEST_F(RemoveBankSelectsTest, StreamedSweepsDecideAsSweepsOverTheWholeList) {
  const char* vocabulary[] = {"    MOVLB 1",    "    movlb 2 ; two", "    MOVLW 5",       "L1 EQU $",
                              "    BTFSS X,0",  "    decfsz n,f",     "",                  "; c",
                              ";[S@I@ASM]",     ";[E@I@ASM]",         ";[e@i@asm]",        "    MOVLB\t3",
                              "    BTFSS X,0 ; MOVLW ", "    MOVLB 4 ; MOVLW ", "    CLRF X", "    NOP ;[S@I@ASM]",
                              "  \t;[S@I@ASM] x", "    MOVLB,7",       "L2",                "    movlw 'a'",
                              "    MOVWF X,1 ; MOVLW "};
  std::mt19937 random(20261212);
  for (int round = 0; round < 3000; ++round) {
    Lines source;
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) source.push_back(vocabulary[random() % std::size(vocabulary)]);
    Lines first, expected;
    const bool expectedOk =
        ListSweepReference::Sweep(source, true, first) && ListSweepReference::Sweep(first, false, expected);
    WriteBytes(SourceFileName, JoinCrLf(source));
    const bool ok = RemoveBankSelects();
    ASSERT_EQ(ok, expectedOk) << "round " << round << ":\n" << JoinCrLf(source);
    ASSERT_EQ(TestTempDir::Read(SourceFileName), JoinCrLf(expectedOk ? expected : source))
        << "round " << round << ":\n" << JoinCrLf(source);
  }
}

}  // namespace
