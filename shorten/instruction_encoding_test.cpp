#include "shorten/instruction_encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using WordList = std::vector<std::uint16_t>;

TEST(InstructionEncodingTest, ReadsWhereJumpsGo) {
  struct Case {
    const char* name;
    std::int32_t address;
    std::vector<std::uint16_t> words;
    std::optional<JumpKind> kind;
    std::int64_t target;
    bool fast;
  } cases[] = {
      {"GOTO 0x4", 0, {0xEF02, 0xF000}, JumpKind::Goto, 0x4, false},
      {"GOTO 0x12344", 0, {0xEFA2, 0xF091}, JumpKind::Goto, 0x12344, false},
      {"CALL", 0x10, {0xEC93, 0xF000}, JumpKind::Call, 0x126, false},
      {"CALL FAST", 0x38, {0xED00, 0xF000}, JumpKind::Call, 0x0, true},
      {"BRA back", 0x2A, {0xD7EA}, JumpKind::Bra, 0x0, false},
      {"BRA to itself", 0x100, {0xD7FF}, JumpKind::Bra, 0x100, false},
      {"BRA forward", 0x100, {0xD003}, JumpKind::Bra, 0x108, false},
      {"RCALL", 0x100, {0xD801}, JumpKind::RelativeCall, 0x104, false},
      {"BZ back", 0x100, {0xE0FE}, JumpKind::ConditionalBranch, 0xFE, false},
      {"GOTO without its second word", 0, {0xEF02}, std::nullopt, 0, false},
      {"MOVLW", 0, {0x0E05}, std::nullopt, 0, false},
      {"no code", 0, {}, std::nullopt, 0, false},
  };
  for (const Case& c : cases) {
    const std::optional<DecodedJump> jump = DecodeJump(c.address, c.words);
    ASSERT_EQ(jump.has_value(), c.kind.has_value()) << c.name;
    if (!jump) continue;
    EXPECT_EQ(jump->kind, *c.kind) << c.name;
    EXPECT_EQ(jump->target, c.target) << c.name;
    EXPECT_EQ(jump->fast, c.fast) << c.name;
  }
}

TEST(InstructionEncodingTest, ReadsBitTestsSkipsAndWritesToPcl) {
  // BTFSS STATUS,2 (access); BTFSC 0x81,3,1 (banked).
  const std::optional<DecodedBitTest> status = DecodeBitTest(WordList{0xA4D8});
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->skipIfSet);
  EXPECT_EQ(status->bit, 2);
  EXPECT_EQ(status->file, 0xD8);
  EXPECT_FALSE(status->banked);
  const std::optional<DecodedBitTest> banked = DecodeBitTest(WordList{0xB781});
  ASSERT_TRUE(banked);
  EXPECT_FALSE(banked->skipIfSet);
  EXPECT_EQ(banked->bit, 3);
  EXPECT_TRUE(banked->banked);
  EXPECT_FALSE(DecodeBitTest(WordList{0x8081}));  // BSF

  struct Case {
    const char* name;
    std::uint16_t word;
    bool skips;
    bool writesPcl;
  } cases[] = {
      {"ADDWF PCL,F", 0x26F9, false, true},   {"ADDWF PCL,W", 0x24F9, false, false},
      {"MOVWF PCL", 0x6EF9, false, true},     {"MOVWF PCL banked", 0x6FF9, false, false},
      {"CLRF PCL", 0x6AF9, false, true},      {"BSF PCL,0", 0x80F9, false, true},
      {"MOVF PCL,W", 0x50F9, false, false},   {"CPFSEQ PCL", 0x62F9, true, false},
      {"TSTFSZ X", 0x6620, true, false},      {"DECFSZ X,F", 0x2E20, true, false},
      {"DCFSNZ X,F", 0x4E20, true, false},    {"INCFSZ X,F", 0x3E20, true, false},
      {"INFSNZ X,F", 0x4A20, true, false},    {"BTFSC X,0", 0xB020, true, false},
      {"MULWF PCL", 0x02F9, false, false},    {"DECF X,F", 0x0620, false, false},
      {"DECF PCL,F", 0x06F9, false, true},    {"MOVLW 0xF9", 0x0EF9, false, false},
      {"ADDLW 0xF9", 0x0FF9, false, false},   {"IORLW 0xF9", 0x09F9, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSkipInstruction(WordList{c.word}), c.skips) << c.name;
    EXPECT_EQ(WritesPcl(WordList{c.word}), c.writesPcl) << c.name;
  }
  EXPECT_TRUE(WritesPcl(WordList{0xC020, 0xFFF9}));   // MOVFF X, PCL
  EXPECT_FALSE(WritesPcl(WordList{0xC020, 0xF0F9}));  // MOVFF X, 0x0F9
}

// A routine that writes the top of the stack returns elsewhere: TOSL, TOSH and TOSU written by
// any instruction that writes a register, through the access bank or by MOVFF.
TEST(InstructionEncodingTest, TellsWritesOfTheReturnAddressAndCalls) {
  struct Case {
    const char* name;
    WordList words;
    bool writesReturnAddress;
    bool call;
  } cases[] = {
      {"ADDWF TOSL,F", {0x26FD}, true, false},        {"ADDWF TOSL,W", {0x24FD}, false, false},
      {"ADDWFC TOSH,F", {0x22FE}, true, false},       {"MOVWF TOSU", {0x6EFF}, true, false},
      {"MOVWF 0xFD banked", {0x6FFD}, false, false},  {"MOVF TOSL,W", {0x50FD}, false, false},
      {"MOVFF X,TOSH", {0xC020, 0xFFFE}, true, false}, {"MOVFF TOSL,X", {0xCFFD, 0xF020}, false, false},
      {"INCF TOSL,F", {0x2AFD}, true, false},         {"MOVLW 0xFD", {0x0EFD}, false, false},
      {"CALL 0x100", {0xEC80, 0xF000}, false, true},  {"CALL 0x100,FAST", {0xED80, 0xF000}, false, true},
      {"RCALL $+2", {0xD800}, false, true},           {"GOTO 0x100", {0xEF80, 0xF000}, false, false},
      {"BRA $+2", {0xD000}, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WritesReturnAddress(c.words), c.writesReturnAddress) << c.name;
    EXPECT_EQ(IsCall(c.words), c.call) << c.name;
  }
}

}  // namespace
