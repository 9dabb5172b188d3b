#include "passes/reach_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "listing/listing_test_support.h"
#include "passes/shorten_calls_and_jumps.h"

namespace {

constexpr std::int32_t BranchAddress = 0x4000;
// Placeholders whose labels the symbol table lacks: written as skip + GOTO (4 bytes more than
// the listed word) and as CALL (2 bytes more).
constexpr const char* BitTestGrower = "    NOP;@USE@_TGOTO 1,G,0,NOWHERE,0";
constexpr const char* CallGrower = "    NOP;@USE@_CALL NOWHERE";
constexpr const char* Fence = "; FENCE";

// The placeholders between a branch and its label.
struct Growth {
  int bitTests;  // +4 bytes each
  int calls;     // +2 bytes each
  int Bytes() const { return 4 * bitTests + 2 * calls; }
};

class ReachTest : public ::testing::Test, protected TestRun {
 protected:
  void SetUp() override { SourceFileName = folder_.File("PROG.S"); }
  bool ShortenCallsAndJumps() { return ::ShortenCallsAndJumps(*this, progress_); }

  static Lines Growers(std::int32_t from, Growth growth) {
    Lines lines;
    for (int i = 0; i < growth.bitTests + growth.calls; ++i, from += 2)
      lines.push_back(ListingLine(from, i < growth.bitTests ? BitTestGrower : CallGrower));
    return lines;
  }

  // The branch at BranchAddress, its label `delta` bytes away, the growing placeholders
  // between them, and optionally more of them before the branch and after the label. Fence
  // lines on either side of the branch pick out the lines written for it.
  Lines WrittenBranch(const std::string& branch, std::int32_t delta, Growth between, Growth outside = {0, 0}) {
    const std::int32_t label = BranchAddress + delta;
    const std::int32_t outsideBytes = 2 * (outside.bitTests + outside.calls);
    Lines listing = Growers(std::min(BranchAddress, label) - outsideBytes, outside);
    if (delta < 0) Append(listing, Growers(label, between));
    Append(listing, {ListingLine(-1, Fence), ListingLine(BranchAddress, branch), ListingLine(-1, Fence)});
    if (delta > 0) Append(listing, Growers(BranchAddress + 2, between));
    Append(listing, Growers(std::max(BranchAddress, label) + 2, outside));
    SetListing(listing);
    SetSymbols({{"L", label}});
    EXPECT_TRUE(ShortenCallsAndJumps());
    const Lines source = SplitCrLf(TestTempDir::Read(SourceFileName));
    const auto first = std::find(source.begin(), source.end(), Fence);
    const auto second = first == source.end() ? first : std::find(first + 1, source.end(), Fence);
    if (second == source.end()) return {"fences missing"};
    return Lines(first + 1, second);
  }

  static void Append(Lines& lines, const Lines& more) { lines.insert(lines.end(), more.begin(), more.end()); }

  TestTempDir folder_;
  RecordingProgress progress_;
};

// The final distance counts from the branch instruction to the label, in bytes:
// RCALL and BRA reach -2046..+2048, the conditional branches -254..+256.
TEST_F(ReachTest, RelativeCallsAndJumpsAtTheEdgeOfTheirReach) {
  struct Case {
    const char* marker;
    const char* relative;
    const char* absolute;
  } markers[] = {{"    NOP;@USE@_CALL L", "    RCALL L", "    CALL L"},
                 {"    NOP;@USE@_GOTO L", "    BRA L", "    GOTO L"}};
  struct Edge {
    std::int32_t delta;
    Growth between;
    bool reaches;
  } edges[] = {
      {1020, {257, 0}, true},    // 1020 + 1028 = +2048
      {1020, {257, 1}, false},   // +2050
      {-1020, {256, 1}, true},   // -1020 - 1026 = -2046
      {-1020, {257, 0}, false},  // -2048
      {1000, {200, 0}, true},    // well inside
  };
  for (const Case& m : markers) {
    for (const Edge& e : edges) {
      const std::string row =
          std::string(m.marker) + " " + std::to_string(e.delta) + " + " + std::to_string(e.between.Bytes());
      EXPECT_EQ(WrittenBranch(m.marker, e.delta, e.between), Lines{e.reaches ? m.relative : m.absolute}) << row;
    }
  }
}

TEST_F(ReachTest, ConditionalBranchesAtTheEdgeOfTheirReach) {
  struct Case {
    int bit;
    int jumpIfSet;
    const char* branch;
    const char* skip;  // the skip line that goes with a BRA instead
  } conditions[] = {
      {0, 1, "BC", "BTFSC STATUS,0,0"},  {0, 0, "BNC", "BTFSS STATUS,0,0"}, {2, 1, "BZ", "BTFSC STATUS,2,0"},
      {2, 0, "BNZ", "BTFSS STATUS,2,0"}, {3, 1, "BOV", "BTFSC STATUS,3,0"}, {3, 0, "BNOV", "BTFSS STATUS,3,0"},
      {4, 1, "BN", "BTFSC STATUS,4,0"},  {4, 0, "BNN", "BTFSS STATUS,4,0"},
  };
  struct Edge {
    std::int32_t delta;
    Growth between;
    bool reaches;
  } edges[] = {
      {120, {34, 0}, true},    // 120 + 136 = +256
      {120, {34, 1}, false},   // +258
      {-120, {33, 1}, true},   // -120 - 134 = -254
      {-120, {34, 0}, false},  // -256
  };
  for (const Case& c : conditions) {
    const std::string marker =
        "    NOP;@USE@_TGOTO " + std::to_string(c.jumpIfSet) + ",STATUS," + std::to_string(c.bit) + ",L,0";
    for (const Edge& e : edges) {
      const Lines expected =
          e.reaches ? Lines{std::string("    ") + c.branch + " L"} : Lines{std::string("    ") + c.skip, "    BRA L"};
      EXPECT_EQ(WrittenBranch(marker, e.delta, e.between), expected)
          << c.branch << " " << e.delta << " + " << e.between.Bytes();
    }
  }
}

// The BRA of skip + BRA is one word after the skip: it must reach from there.
TEST_F(ReachTest, SkipAndBraAtTheEdgeOfItsReach) {
  struct Edge {
    std::int32_t delta;
    Growth between;
    bool reaches;
  } edges[] = {
      {1022, {256, 1}, true},    // 1022 + 1026 = +2048 from the BRA
      {1022, {257, 0}, false},   // +2050
      {-1022, {255, 1}, true},   // -1022 - 1022 - 2 = -2046
      {-1022, {256, 0}, false},  // -2048
  };
  for (const Edge& e : edges) {
    const Lines expected{"    BTFSS PORTB,3,1", e.reaches ? "    BRA L" : "    GOTO L"};
    EXPECT_EQ(WrittenBranch("    NOP;@USE@_TGOTO 0,PORTB,3,L,1", e.delta, e.between), expected)
        << e.delta << " + " << e.between.Bytes();
  }
}

// Growth before the branch moves branch and label alike; growth after the label moves neither.
TEST_F(ReachTest, GrowthOutsideTheSpanDoesNotCount) {
  EXPECT_EQ(WrittenBranch("    NOP;@USE@_CALL L", 1020, {257, 0}, {100, 100}), Lines{"    RCALL L"});
  EXPECT_EQ(WrittenBranch("    NOP;@USE@_CALL L", -1020, {256, 1}, {100, 100}), Lines{"    RCALL L"});
  EXPECT_EQ(WrittenBranch("    NOP;@USE@_TGOTO 1,STATUS,2,L,0", 120, {34, 0}, {50, 3}), Lines{"    BZ L"});
}

// A bit test on Z 118 bytes before its label, with 58 bit tests to far labels between: the
// branch chosen from the listing would end 350 bytes from its label.
TEST_F(ReachTest, BranchOverGrownBitTestsBecomesSkipAndBra) {
  Lines listing{ListingLine(0, "    NOP;@USE@_TGOTO 1,STATUS,2,L,0")};
  for (int i = 0; i < 58; ++i) listing.push_back(ListingLine(2 + 2 * i, "    NOP;@USE@_TGOTO 1,PORTA,0,FAR,0"));
  listing.push_back(ListingLine(118, "L   CLRF X"));
  SetListing(listing);
  SetSymbols({{"L", 118}, {"FAR", 0x2000}});
  ASSERT_TRUE(ShortenCallsAndJumps());
  const Lines source = SplitCrLf(TestTempDir::Read(SourceFileName));
  ASSERT_EQ(source.size(), 2u + 2 * 58 + 2);
  EXPECT_EQ(source[0], "    BTFSC STATUS,2,0");
  EXPECT_EQ(source[1], "    BRA L");
  EXPECT_EQ(source[2], "    BTFSC PORTA,0,0");
  EXPECT_EQ(source[3], "    GOTO FAR");
  EXPECT_EQ(AddressShift, 2 + 58 * 4);
}

// A branch that has to grow can push another one, checked before it, out of reach.
TEST_F(ReachTest, LengtheningOneBranchCanLengthenAnother) {
  // A: Z branch at 0 to LA (120), with 34 bit tests between it: +256, just inside.
  // B: carry branch at 2 to LB (122): 120 + 136 + 2 = +258, out; its BRA then adds 2 to A.
  Lines listing{ListingLine(0, "    NOP;@USE@_TGOTO 1,STATUS,2,LA,0"),
                ListingLine(2, "    NOP;@USE@_TGOTO 0,STATUS,0,LB,0")};
  for (const std::string& line : Growers(4, {34, 0})) listing.push_back(line);
  listing.push_back(ListingLine(120, CallGrower));
  SetListing(listing);
  SetSymbols({{"LA", 120}, {"LB", 122}});
  ASSERT_TRUE(ShortenCallsAndJumps());
  const Lines source = SplitCrLf(TestTempDir::Read(SourceFileName));
  ASSERT_GE(source.size(), 4u);
  EXPECT_EQ(Lines(source.begin(), source.begin() + 4),
            (Lines{"    BTFSC STATUS,2,0", "    BRA LA", "    BTFSS STATUS,0,0", "    BRA LB"}));
}

// The same the other way round, with the forms handed over in reverse address order: A,
// a backward Z branch at -254, is checked before B, whose lengthening pushes A to -256.
TEST_F(ReachTest, LengtheningReachesBackToFormsCheckedEarlierAtHigherAddresses) {
  const std::int32_t x = 0x1000;
  std::vector<PlacedForm> forms{{x, x - 120, PlaceholderForm::ConditionalBranch, false},       // A
                                {x - 2, x - 122, PlaceholderForm::ConditionalBranch, false}};  // B
  for (int k = 0; k < 33; ++k) forms.push_back({x - 120 + 2 * k, -1, PlaceholderForm::SkipAndGoto, true});
  forms.push_back({x - 54, -1, PlaceholderForm::LongCall, true});   // A: -120 - 134 = -254
  forms.push_back({x - 122, -1, PlaceholderForm::LongCall, true});  // B: -120 - 136 = -256
  EXPECT_EQ(LengthenFormsOutOfReach(forms).lengthened, 2u);
  EXPECT_EQ(forms[0].form, PlaceholderForm::SkipAndBra);
  EXPECT_EQ(forms[1].form, PlaceholderForm::SkipAndBra);
}

TEST_F(ReachTest, SingleSkipStaysOnlyOverOneInstruction) {
  struct Case {
    const char* name;
    PlaceholderForm skipped;
    PlaceholderForm expected;
  } cases[] = {
      {"over a CALL", PlaceholderForm::LongCall, PlaceholderForm::SingleSkip},
      {"over a GOTO", PlaceholderForm::LongJump, PlaceholderForm::SingleSkip},
      {"over skip + BRA", PlaceholderForm::SkipAndBra, PlaceholderForm::SkipAndBra},
      {"over skip + GOTO", PlaceholderForm::SkipAndGoto, PlaceholderForm::SkipAndBra},
  };
  for (const Case& c : cases) {
    std::vector<PlacedForm> forms{{0x100, 0x104, PlaceholderForm::SingleSkip, false}, {0x102, -1, c.skipped, true}};
    LengthenFormsOutOfReach(forms);
    EXPECT_EQ(forms[0].form, c.expected) << c.name;
  }
}

// With -r each placeholder is written in its shortest form as long as that reaches its label
// from its final address, to the last byte of the PIC18's reach, and in the next longer form
// that does one byte beyond: RCALL and BRA reach -2046..+2048, the conditional branches
// -254..+256, and the BRA of skip + BRA counts from the word after the skip.
TEST_F(ReachTest, RelaxedFormsAreShortestUpToTheEdgeOfTheirReach) {
  RelaxToReach = true;
  OptimiseLevel = 2;
  const char* call = "    NOP;@USE@_CALL L";
  const char* jump = "    NOP;@USE@_GOTO L";
  const char* zero = "    NOP;@USE@_TGOTO 1,STATUS,2,L,0";
  const char* digitCarry = "    NOP;@USE@_TGOTO 0,STATUS,1,L";
  const char* portBit = "    NOP;@USE@_TGOTO 0,PORTB,3,L,1";
  const Lines skipZ{"    BTFSC STATUS,2,0", "    BRA L"};
  const Lines skipZGoto{"    BTFSC STATUS,2,0", "    GOTO L"};
  const Lines skipPort{"    BTFSS PORTB,3,1", "    BRA L"};
  const Lines skipPortGoto{"    BTFSS PORTB,3,1", "    GOTO L"};
  struct Case {
    const char* marker;
    std::int32_t delta;
    Growth between;
    Lines written;
  } cases[] = {
      {call, 2048, {}, {"    RCALL L"}},
      {call, 2049, {}, {"    CALL L"}},
      {call, -2046, {}, {"    RCALL L"}},
      {call, -2047, {}, {"    CALL L"}},
      {call, 1500, {137, 0}, {"    RCALL L"}},  // 1500 + 548 = +2048 once the bit tests between have grown
      {call, 1500, {137, 1}, {"    CALL L"}},   // +2050
      {jump, 2048, {}, {"    BRA L"}},
      {jump, 2049, {}, {"    GOTO L"}},
      {jump, -2046, {}, {"    BRA L"}},
      {jump, -2047, {}, {"    GOTO L"}},
      {jump, -1500, {136, 1}, {"    BRA L"}},  // -1500 - 546 = -2046
      {jump, -1500, {137, 0}, {"    GOTO L"}},
      {zero, 256, {}, {"    BZ L"}},
      {zero, 257, {}, skipZ},
      {zero, -254, {}, {"    BZ L"}},
      {zero, -255, {}, skipZ},
      {zero, 2048, {}, skipZ},  // the BRA is one word on, and its label one word further
      {zero, 2049, {}, skipZGoto},
      {zero, -2044, {}, skipZ},
      {zero, -2045, {}, skipZGoto},
      {digitCarry, 2048, {}, {"    BTFSS STATUS,1,0", "    BRA L"}},
      {digitCarry, 2049, {}, {"    BTFSS STATUS,1", "    GOTO L"}},
      {portBit, 2048, {}, skipPort},
      {portBit, 2049, {}, skipPortGoto},
      {portBit, -2044, {}, skipPort},
      {portBit, -2045, {}, skipPortGoto},
      {portBit, 4, {}, {"    BTFSC PORTB,3,1"}},  // the single skip, as without -r
      {portBit, 4, {0, 1}, {"    BTFSC PORTB,3,1"}},  // over a CALL: still one instruction
      {portBit, 4, {1, 0}, skipPort},  // never over a bit test, which may become two instructions
      {zero, 4, {}, {"    BZ L"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrittenBranch(c.marker, c.delta, c.between), c.written)
        << c.marker << " " << c.delta << " + " << c.between.Bytes();
  }
}

// Lengthening one form can push another out of reach, and that one a third, far apart: C's
// label is just beyond a conditional branch's reach; the two bytes C grows by put B's label
// one word beyond its own, and the four bytes of both put A's 2,052 bytes from it, although
// A stands 1,700 and 1,900 bytes before them. The check lengthens C in the first round, B and
// A in the second, and finds every form reaching in the third.
TEST_F(ReachTest, RelaxedLengtheningCascadesToFormsCheckedBefore) {
  RelaxToReach = true;
  const std::int32_t a = 0x100, b = a + 1700, c = a + 1900;
  SetListing({ListingLine(a, "    NOP;@USE@_GOTO LA"), ListingLine(b, "    NOP;@USE@_TGOTO 1,STATUS,2,LB,0"),
              ListingLine(c, "    NOP;@USE@_TGOTO 0,STATUS,0,LC,0")});
  SetSymbols({{"LA", a + 2048}, {"LB", b + 256}, {"LC", c + 258}});
  ASSERT_TRUE(ShortenCallsAndJumps());
  EXPECT_EQ(SplitCrLf(TestTempDir::Read(SourceFileName)),
            (Lines{"    GOTO LA", "    BTFSC STATUS,2,0", "    BRA LB", "    BTFSS STATUS,0,0", "    BRA LC", "    END"}));
  EXPECT_EQ(FormsLengthened, 3u);
  EXPECT_EQ(ReachRounds, 3u);
  EXPECT_EQ(AddressShift, 2 + 2 + 2);
}

// A placeholder line without an address has no distance to measure: -r leaves it the form
// chosen within the margins, and relaxes the others.
TEST_F(ReachTest, RelaxedPlaceholderWithoutAnAddressKeepsItsForm) {
  RelaxToReach = true;
  SetListing({ListingLine(-1, "    NOP;@USE@_CALL FAR"), ListingLine(0x100, "    NOP;@USE@_CALL FAR")});
  SetSymbols({{"FAR", 0x100 + 1500}});
  ASSERT_TRUE(ShortenCallsAndJumps());
  EXPECT_EQ(SplitCrLf(TestTempDir::Read(SourceFileName)), (Lines{"    CALL FAR", "    RCALL FAR", "    END"}));
}

// The final layout worked out afresh for each question, by a plain sum over all forms: where
// the word at a listing address ends up, and whether a form reaches its label from there, read
// from the PIC18's encodings (RCALL and BRA: target = address + 2 + 2n with n of 11 bits
// signed; the conditional branches: n of 8 bits).
class PlainLayout {
 public:
  explicit PlainLayout(const std::vector<PlacedForm>& forms) : forms_(forms) {}

  bool Reaches(const PlacedForm& placed) const {
    const std::int64_t at = Final(placed.address);
    const std::int64_t label = Final(placed.target);
    switch (placed.form) {
      case PlaceholderForm::RelativeCall:
      case PlaceholderForm::RelativeJump:
        return Encodable(label - (at + 2), 11);
      case PlaceholderForm::ConditionalBranch:
        return Encodable(label - (at + 2), 8);
      case PlaceholderForm::SkipAndBra:
      case PlaceholderForm::DigitCarrySkipAndBra:
        return Encodable(label - (at + 4), 11);
      case PlaceholderForm::SingleSkip:
        for (const PlacedForm& other : forms_)
          if (other.address > placed.address && other.address < placed.target && FormInstructions(other.form) != 1)
            return false;
        return true;
      default:
        return true;
    }
  }

 private:
  std::int64_t Final(std::int64_t address) const {
    std::int64_t final = address;
    for (const PlacedForm& other : forms_)
      if (other.address >= 0 && other.address < address) final += FormBytes(other.form) - 2;
    return final;
  }
  static bool Encodable(std::int64_t offset, int bits) {
    const std::int64_t words = offset / 2;
    return offset % 2 == 0 && words >= -(std::int64_t{1} << (bits - 1)) && words < (std::int64_t{1} << (bits - 1));
  }

  const std::vector<PlacedForm>& forms_;
};

// Random programs of every kind of form, their labels spread around the edges of the reaches,
// checked against the plain layout: from the shortest forms (-r) and from the forms chosen
// within the margins alike, every form ends up reaching its label, none is longer than it
// needs to be with the others as they ended up, the order in which the forms are handed over
// changes nothing, and -r never ends up with a longer form than the margins give.
TEST(ReachCheckProperties, EveryFormReachesAndNoneIsLongerThanItNeeds) {
  enum Kind { Call, Jump, StatusBranch, BitTest, Skip, Grower };
  for (unsigned seed = 1; seed <= 150; ++seed) {
    std::mt19937 random(seed);
    const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    std::vector<PlacedForm> shortest;
    std::vector<PlacedForm> byMargins;
    std::int32_t address = 0x1000;
    const std::int32_t edges[] = {120, 254, 256, 1020, 1024, 2044, 2046, 2048};
    for (int i = 0; i < 400; ++i, address += 2 * (1 + pick(8))) {
      const Kind kind = static_cast<Kind>(pick(6));
      std::int32_t delta = pick(2) ? (edges[pick(8)] - 40 + 2 * pick(40)) * (pick(2) ? 1 : -1) : 2 * (pick(2201) - 1100);
      if (kind == Skip) delta = 4;
      const std::int32_t target = address + delta;
      switch (kind) {
        case Call:
          shortest.push_back({address, target, PlaceholderForm::RelativeCall, false});
          byMargins.push_back({address, target, ChooseCallForm(address, target), false});
          break;
        case Jump:
          shortest.push_back({address, target, PlaceholderForm::RelativeJump, false});
          byMargins.push_back({address, target, ChooseJumpForm(address, target), false});
          break;
        case StatusBranch:
        case BitTest:
        case Skip: {
          const char* reg = kind == StatusBranch ? "STATUS" : "FLAGS";
          const int bit = pick(5);
          const ::BitTest test{1, reg, bit, -1};
          shortest.push_back({address, target, ShortestConditionalJumpForm(address, target, test, 2, false), false});
          byMargins.push_back({address, target, ChooseConditionalJumpForm(address, target, test, 2, false), false});
          break;
        }
        case Grower:
          shortest.push_back({address, -1, pick(2) ? PlaceholderForm::SkipAndGoto : PlaceholderForm::LongCall, true});
          byMargins.push_back(shortest.back());
          break;
      }
    }
    std::vector<PlacedForm> shuffled = shortest;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    const std::vector<PlacedForm> relaxedStart = shortest;
    const std::vector<PlacedForm> marginsStart = byMargins;
    const ReachCheckOutcome relaxed = LengthenFormsOutOfReach(shortest);
    LengthenFormsOutOfReach(byMargins);
    LengthenFormsOutOfReach(shuffled);

    const std::string row = "seed " + std::to_string(seed);
    EXPECT_GE(relaxed.rounds, 1u) << row;
    std::size_t steps = 0;
    for (const auto* run : {&shortest, &byMargins}) {
      const std::vector<PlacedForm>& start = run == &shortest ? relaxedStart : marginsStart;
      const PlainLayout layout(*run);
      for (std::size_t i = 0; i < run->size(); ++i) {
        const PlacedForm& placed = (*run)[i];
        const std::string where = row + " form at " + std::to_string(placed.address);
        ASSERT_TRUE(layout.Reaches(placed)) << where << " target " << placed.target << " form " << int(placed.form) << " start " << int(start[i].form) << (run == &shortest ? " relaxed" : " margins");
        // The form one step shorter, where there is one, would not reach.
        PlaceholderForm shorter = start[i].form;
        std::size_t formSteps = 0;
        while (LongerForm(shorter) != placed.form && shorter != placed.form) shorter = LongerForm(shorter), ++formSteps;
        if (shorter == placed.form) continue;
        if (run == &shortest) steps += formSteps + 1;
        std::vector<PlacedForm> trial = *run;
        trial[i].form = shorter;
        EXPECT_FALSE(PlainLayout(trial).Reaches(trial[i])) << where << " is longer than it needs to be";
      }
    }
    EXPECT_EQ(relaxed.lengthened, steps) << row;
    for (std::size_t i = 0; i < shortest.size(); ++i) {
      EXPECT_LE(FormBytes(shortest[i].form), FormBytes(byMargins[i].form)) << row << " form " << i;
      const auto same = std::find_if(shuffled.begin(), shuffled.end(),
                                     [&](const PlacedForm& p) { return p.address == shortest[i].address; });
      ASSERT_NE(same, shuffled.end());
      EXPECT_EQ(same->form, shortest[i].form) << row << " handed over in another order, form " << i;
    }
  }
}

TEST_F(ReachTest, FixedFormsAndFormsWithoutAnAddressAreLeftAlone) {
  // A named BZ far from its operand is the compiler's own choice; a placeholder without an
  // address has no distance; neither adds growth anywhere it could be placed.
  std::vector<PlacedForm> forms{
      {0x100, 0x900, PlaceholderForm::ConditionalBranch, true},
      {-1, 0x100, PlaceholderForm::ConditionalBranch, false},
      {0x200, 0x200 + 256, PlaceholderForm::ConditionalBranch, false},
      {-1, -1, PlaceholderForm::SkipAndGoto, true},
  };
  EXPECT_EQ(LengthenFormsOutOfReach(forms).lengthened, 0u);
  EXPECT_EQ(forms[0].form, PlaceholderForm::ConditionalBranch);
  EXPECT_EQ(forms[1].form, PlaceholderForm::ConditionalBranch);
  EXPECT_EQ(forms[2].form, PlaceholderForm::ConditionalBranch);
}

}  // namespace
