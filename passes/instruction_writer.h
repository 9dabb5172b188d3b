#pragma once
// Writes the shortest call, jump or jump on a bit whose reach the distance allows, in place
// of one placeholder word, and adds the extra bytes it writes to the address shift.
//
// Each writer is a choice of form by distance followed by the writing of that form; the call
// and jump shortening pass uses the two halves apart, so that it can lengthen a chosen form
// whose label the grown code would put out of reach before anything is written.
#include <cstdint>
#include <string_view>
#include <vector>

#include "listing/program_lines.h"
#include "listing/text_file.h"
#include "passes/pic18.h"

void WriteCall(LineSink& out, std::int32_t origin, std::int32_t target, std::string_view label,
               std::int32_t& addressShift);
void WriteJump(LineSink& out, std::int32_t origin, std::int32_t target, std::string_view label,
               std::int32_t& addressShift);

// What can take a placeholder word's place.
enum class PlaceholderForm : std::uint8_t {
  RelativeCall,          // RCALL L
  LongCall,              // CALL L (two words)
  RelativeJump,          // BRA L
  LongJump,              // GOTO L (two words)
  SingleSkip,            // BTFSx R,B: skips the one word that lies before the label
  ConditionalBranch,     // BC/BNC/BZ/BNZ/BOV/BNOV/BN/BNN L
  DigitCarrySkipAndBra,  // BTFSx STATUS,1,0 then BRA L: the digit carry has no branch of its own
  SkipAndBra,            // BTFSx R,B then BRA L
  SkipAndGoto,           // BTFSx R,B then GOTO L
};

constexpr std::size_t PlaceholderFormCount = 9;

// The form as the run summary and report name it: its instructions, "BTFSx" for the skip on
// the tested bit, "Bcc" for the conditional branches.
std::string_view FormName(PlaceholderForm form);

// Bytes of program memory the form takes.
int FormBytes(PlaceholderForm form);
// Instructions the form is written as (a skip instruction skips exactly one of them).
int FormInstructions(PlaceholderForm form);
// The next longer form, which reaches further; CALL, GOTO and skip + GOTO reach everywhere
// and stay as they are.
PlaceholderForm LongerForm(PlaceholderForm form);
// The form that reaches everywhere, reached by lengthening `form` step by step.
PlaceholderForm LongestForm(PlaceholderForm form);

// The operands of a jump on a bit: jumpIfSet 0 jumps when the bit is clear; access 0 or 1
// is written as ",0" or ",1" behind the bit number, any other value as nothing.
struct BitTest {
  int jumpIfSet = 1;
  std::string_view reg;
  int bit = 0;
  int access = -1;
  // Only ",1" names the banked register: with ",0" or no access operand at all the assembler
  // takes the access bank for STATUS.
  BankOperand Bank() const { return access == 1 ? BankOperand::BankedOrUnknown : BankOperand::AccessBank; }
};

// The listing addresses of the bit-test placeholders (lines whose first source token is the
// bit-test marker), found in one walk. Such a word may become two instructions, so a single
// skip must not be placed over it, wherever its line stands in the listing (code after an
// ORG may come between).
class BitTestPlaceholders {
 public:
  explicit BitTestPlaceholders(const ProgramLines& listingLines);
  bool At(std::int64_t address) const;

 private:
  std::vector<std::int32_t> addresses_;  // sorted
};

// The choices by distance (origin: the placeholder's address; target: the label's).
PlaceholderForm ChooseCallForm(std::int32_t origin, std::int32_t target);
PlaceholderForm ChooseJumpForm(std::int32_t origin, std::int32_t target);
// `optimiseLevel` allows the single skip from 2 on; `bitTestNext`: the word after the
// placeholder is a bit-test placeholder, so no single skip may pass over it.
PlaceholderForm ChooseConditionalJumpForm(std::int32_t origin, std::int32_t target, const BitTest& test,
                                          std::uint8_t optimiseLevel, bool bitTestNext);

// The shortest form a jump on a bit allows, whatever its distance (the single skip only
// where the choice by distance would give it too): where the final addresses are worked out
// before anything is written, the reach check lengthens it as far as its final distance asks.
PlaceholderForm ShortestConditionalJumpForm(std::int32_t origin, std::int32_t target, const BitTest& test,
                                            std::uint8_t optimiseLevel, bool bitTestNext);

// Writes the lines of `form` and adds the bytes it takes beyond one word to the address shift.
// `test` is looked at only by the forms that test a bit.
void WritePlaceholderForm(LineSink& out, PlaceholderForm form, const BitTest& test, std::string_view label,
                          std::int32_t& addressShift);
void WriteConditionalJump(LineSink& out, std::int32_t origin, std::int32_t target, const BitTest& test,
                          std::string_view label, std::uint8_t optimiseLevel, bool bitTestNext,
                          std::int32_t& addressShift);
