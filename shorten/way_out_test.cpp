#include "shorten/way_out.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "listing/symbol_table.h"
#include "shorten/kept_regions.h"

namespace {

// A line of MpasmWin's listing: address, object code, line number, source text.
std::string Listed(int number, int address, const std::vector<std::uint16_t>& words, const std::string& text) {
  std::string code;
  for (const std::uint16_t word : words) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X ", word);
    code += hex;
  }
  char prefix[40];
  if (address >= 0) std::snprintf(prefix, sizeof prefix, "%06X %-14s %05d ", address, code.c_str(), number);
  else std::snprintf(prefix, sizeof prefix, "%6s %-14s %05d ", "", "", number);
  return prefix + text + "\n";
}

struct ListedLine {
  int address;
  std::vector<std::uint16_t> words;
};

// A program, what the assembler made of each of its lines, and its symbols: the facts the
// tool reads back into, with the candidates and working copy made of them.
class WayOutTest : public ::testing::Test {
 protected:
  void Program(const std::vector<std::string>& text, const std::vector<ListedLine>& listed,
               const std::vector<std::string>& symbols) {
    std::string source, listing;
    for (std::size_t i = 0; i < text.size(); ++i) {
      source += text[i] + "\n";
      listing += Listed(int(i) + 1, listed[i].address, listed[i].words, text[i]);
    }
    lines_ = SplitUserSource(source);
    assembled_ = std::make_unique<AssembledLines>(listing);
    table_.Clear();
    table_.Add("");
    for (const std::string& symbol : symbols) table_.Add(symbol);
    facts_ = std::make_unique<ProgramFacts>(lines_, SplitUserLines(lines_), *assembled_, table_);
    const std::vector<std::string> kept = FindKeptLines(*facts_);
    candidates_ = FindCandidates(*facts_, kept, CandidateRules{relaxToReach_});
    work_ = MakeWorkingCopy(*facts_, candidates_, kept, true, {});
  }
  ShortenedProgram Back(const std::vector<std::string>& engine) {
    std::string source;
    for (const std::string& line : engine) source += line + "\r\n";
    return MapBack(*facts_, candidates_, work_, source);
  }
  static std::vector<std::string> Texts(const ShortenedProgram& program) {
    std::vector<std::string> texts;
    for (const UserLine& line : program.lines) texts.push_back(line.text);
    return texts;
  }

  bool relaxToReach_ = true;
  std::vector<UserLine> lines_;
  std::unique_ptr<AssembledLines> assembled_;
  SymbolTable table_;
  std::unique_ptr<ProgramFacts> facts_;
  std::vector<Candidate> candidates_;
  std::vector<WorkLine> work_;
};

const std::vector<std::string> kText = {
    "\tlist p=18f452",         "Loop\tcall Sub ; c1",     "\tcall Sub, 0",     "\tmovlb 1",
    "\tmovlb 2",               "\tbtfss STATUS, Z ; z?",  "\tgoto Loop ; again", "\tbtfsc FLAGS,0",
    "\tgoto Over",             "\tincf X,f",              "Over\treturn",      "Sub\treturn",
    "\tend",
};
// At 0x100, past the reset vector, whose jumps stay as written.
const std::vector<ListedLine> kListed = {
    {-1, {}},            {0x100, {0xEC8E, 0xF000}}, {0x104, {0xEC8E, 0xF000}}, {0x108, {0x0101}}, {0x10A, {0x0102}},
    {0x10C, {0xA4D8}},   {0x10E, {0xEF80, 0xF000}}, {0x112, {0xB020}},         {0x114, {0xEF8D, 0xF000}},
    {0x118, {0x2A20}},   {0x11A, {0x0012}},         {0x11C, {0x0012}},         {-1, {}},
};
const std::vector<std::string> kSymbols = {"LOOP,256", "OVER,282", "SUB,284", "STATUS,4056", "FLAGS,32", "X,33", "Z,2"};

TEST_F(WayOutTest, ChangedLinesKeepTheUsersLabelsSpellingCaseAndComments) {
  Program(kText, kListed, kSymbols);
  const ShortenedProgram back = Back({"\tLIST P=18F452", "LOOP:", "    RCALL SUB", "    RCALL SUB", "    MOVLB 2",
                                      "    BNZ LOOP", "    BTFSS STATUS,0,0", "\tINCF X,F", "OVER\tRETURN",
                                      "SUB\tRETURN", "\tEND", "    END"});
  ASSERT_EQ(back.failure, "");
  EXPECT_EQ(Texts(back), (std::vector<std::string>{"\tlist p=18f452", "Loop\trcall Sub ; c1", "\trcall Sub", "\tmovlb 2",
                                                   "\tbnz Loop ; z? ; again", "\tbtfss FLAGS,0", "\tincf X,f",
                                                   "Over\treturn", "Sub\treturn", "\tend"}));
  EXPECT_EQ(back.bankSelectsDropped, std::vector<std::size_t>{3});
  EXPECT_EQ(back.formGot, (std::vector<std::string>{"RCALL", "RCALL", "BNZ", "BTFSS (skips one word)"}));
}

TEST_F(WayOutTest, FormsLeftAsTheyWereKeepTheirLinesByteForByte) {
  Program(kText, kListed, kSymbols);
  const ShortenedProgram back = Back({"\tLIST P=18F452", "LOOP:", "    CALL SUB", "    CALL SUB", "    MOVLB 1",
                                      "    MOVLB 2", "    BTFSS STATUS,2,0", "    GOTO LOOP", "    BTFSC H'20',0,0",
                                      "    BRA OVER", "\tINCF X,F", "OVER\tRETURN", "SUB\tRETURN", "\tEND", "    END"});
  ASSERT_EQ(back.failure, "");
  std::vector<std::string> expected = kText;
  expected[8] = "\tbra Over";
  EXPECT_EQ(Texts(back), expected);
  EXPECT_EQ(back.formGot, (std::vector<std::string>{"", "", "", "BTFSC + BRA"}));
}

// What the engine wrote that fits no change the tool knows is a failure, never a guess.
TEST_F(WayOutTest, AnythingElseTheEngineWroteIsAFailure) {
  Program(kText, kListed, kSymbols);
  const std::vector<std::string> good = {"\tLIST P=18F452", "LOOP:", "    RCALL SUB", "    RCALL SUB", "    MOVLB 2",
                                         "    BNZ LOOP", "    BTFSS STATUS,0,0", "\tINCF X,F", "OVER\tRETURN",
                                         "SUB\tRETURN", "\tEND", "    END"};
  struct Case {
    const char* name;
    std::size_t line;  // replaced in `good`, or inserted before when `insert`
    const char* text;
    bool insert;
    const char* failure;  // the start of the failure
  } cases[] = {
      {"another label", 2, "    RCALL OTHER", false, "line 2:"},
      {"a changed instruction", 7, "\tINCF X,W", false, "line 10:"},
      {"a dropped instruction", 7, nullptr, false, "line 10:"},
      {"a skip of the wrong bit's sense and no jump", 6, "    BTFSC STATUS,0,0", false, "line 8:"},
      {"more after the end", 12, "    NOP", true, "the optimised source holds more"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> engine = good;
    if (c.insert) engine.insert(engine.begin() + long(c.line), c.text);
    else if (c.text == nullptr) engine.erase(engine.begin() + long(c.line));
    else engine[c.line] = c.text;
    const ShortenedProgram back = Back(engine);
    EXPECT_EQ(back.failure.rfind(c.failure, 0), 0u) << c.name << ": " << back.failure;
    EXPECT_TRUE(back.lines.empty()) << c.name;
  }
}

// Without -r a BTFSx + BRA pair stays a pair, and the second stage may fold it on its own.
TEST_F(WayOutTest, APairTheSecondStageFoldedIsOneLine) {
  relaxToReach_ = false;
  Program({"\tlist p=18f452", "Loop\tnop", "\tbtfsc STATUS,2 ; zero", "; between", "\tbra Loop ; back", "\tend"},
          {{-1, {}}, {0x100, {0x0000}}, {0x102, {0xB4D8}}, {-1, {}}, {0x104, {0xD7FD}}, {-1, {}}},
          {"LOOP,256", "STATUS,4056"});
  const ShortenedProgram back = Back({"\tLIST P=18F452", "LOOP\tNOP", "    BZ LOOP", "\tEND", "    END"});
  ASSERT_EQ(back.failure, "");
  EXPECT_EQ(Texts(back), (std::vector<std::string>{"\tlist p=18f452", "Loop\tnop", "\tbz Loop ; zero ; back",
                                                   "; between", "\tend"}));
  EXPECT_EQ(back.pairsFolded, std::vector<std::size_t>{2});
}

}  // namespace
