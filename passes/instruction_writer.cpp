#include "passes/instruction_writer.h"

#include <algorithm>
#include <string>

#include "listing/compiler_markers.h"
#include "listing/scanner.h"
#include "passes/instruction_line.h"
#include "passes/pic18.h"

namespace {

// A single skip passes over exactly one word: the label lies two words past the placeholder.
constexpr std::int64_t SingleSkipDistance = 2 * WordBytes;
constexpr int SingleSkipLevel = 2;

std::int64_t Distance(std::int32_t origin, std::int32_t target) {
  return static_cast<std::int64_t>(target) - static_cast<std::int64_t>(origin);
}

std::int64_t Magnitude(std::int64_t delta) { return delta < 0 ? -delta : delta; }

// A bit of STATUS with a conditional branch of its own is tested by that branch; the digit
// carry, which has none, and every other bit by a skip and a BRA. A test of the banked
// register at STATUS's address is a test of another register.
PlaceholderForm NearConditionalJumpForm(const BitTest& test) {
  if (!TestsStatus(test.reg, test.Bank())) return PlaceholderForm::SkipAndBra;
  if (HasBranchOfItsOwn(test.bit)) return PlaceholderForm::ConditionalBranch;
  if (test.bit == DigitCarryBit) return PlaceholderForm::DigitCarrySkipAndBra;
  return PlaceholderForm::SkipAndBra;
}

bool SingleSkipAllowed(std::int64_t delta, const BitTest& test, std::uint8_t optimiseLevel, bool bitTestNext) {
  return delta == SingleSkipDistance && optimiseLevel >= SingleSkipLevel && test.reg != StatusRegister &&
         !bitTestNext;
}

void WriteInstruction(LineSink& out, std::string_view mnemonic, std::string_view operands) {
  out.WriteLine(InstructionLine(mnemonic, operands));
}

// Skip line whose skip passes over the jump written after it when the jump is not to be taken.
void WriteSkipOverJump(LineSink& out, const BitTest& test) {
  WriteInstruction(out, test.jumpIfSet != 0 ? SkipIfClear : SkipIfSet, BitOperands(test.reg, test.bit, test.access));
}

// The single skip passes over the one word before the label when the jump is to be taken.
void WriteSingleSkip(LineSink& out, const BitTest& test) {
  WriteInstruction(out, test.jumpIfSet != 0 ? SkipIfSet : SkipIfClear, BitOperands(test.reg, test.bit, test.access));
}

}  // namespace

int FormBytes(PlaceholderForm form) {
  switch (form) {
    case PlaceholderForm::RelativeCall:
    case PlaceholderForm::RelativeJump:
    case PlaceholderForm::SingleSkip:
    case PlaceholderForm::ConditionalBranch:
      return 2;
    case PlaceholderForm::LongCall:
    case PlaceholderForm::LongJump:
    case PlaceholderForm::DigitCarrySkipAndBra:
    case PlaceholderForm::SkipAndBra:
      return 4;
    case PlaceholderForm::SkipAndGoto:
      return 6;
  }
  return 2;
}

int FormInstructions(PlaceholderForm form) {
  switch (form) {
    case PlaceholderForm::DigitCarrySkipAndBra:
    case PlaceholderForm::SkipAndBra:
    case PlaceholderForm::SkipAndGoto:
      return 2;
    default:
      return 1;
  }
}

PlaceholderForm LongestForm(PlaceholderForm form) {
  for (PlaceholderForm longer = LongerForm(form); longer != form; longer = LongerForm(form)) form = longer;
  return form;
}

std::string_view FormName(PlaceholderForm form) {
  switch (form) {
    case PlaceholderForm::RelativeCall: return "RCALL";
    case PlaceholderForm::LongCall: return "CALL";
    case PlaceholderForm::RelativeJump: return "BRA";
    case PlaceholderForm::LongJump: return "GOTO";
    case PlaceholderForm::SingleSkip: return "BTFSx";
    case PlaceholderForm::ConditionalBranch: return "Bcc";
    case PlaceholderForm::DigitCarrySkipAndBra: return "BTFSx STATUS,1 + BRA";
    case PlaceholderForm::SkipAndBra: return "BTFSx + BRA";
    case PlaceholderForm::SkipAndGoto: return "BTFSx + GOTO";
  }
  return "?";
}

PlaceholderForm LongerForm(PlaceholderForm form) {
  switch (form) {
    case PlaceholderForm::RelativeCall:
      return PlaceholderForm::LongCall;
    case PlaceholderForm::RelativeJump:
      return PlaceholderForm::LongJump;
    case PlaceholderForm::SingleSkip:
    case PlaceholderForm::ConditionalBranch:
      return PlaceholderForm::SkipAndBra;
    case PlaceholderForm::DigitCarrySkipAndBra:
    case PlaceholderForm::SkipAndBra:
      return PlaceholderForm::SkipAndGoto;
    default:
      return form;
  }
}

PlaceholderForm ChooseCallForm(std::int32_t origin, std::int32_t target) {
  return Magnitude(Distance(origin, target)) <= RelativeCallOrJumpLimit ? PlaceholderForm::RelativeCall
                                                                        : PlaceholderForm::LongCall;
}

PlaceholderForm ChooseJumpForm(std::int32_t origin, std::int32_t target) {
  return Magnitude(Distance(origin, target)) <= RelativeCallOrJumpLimit ? PlaceholderForm::RelativeJump
                                                                        : PlaceholderForm::LongJump;
}

PlaceholderForm ChooseConditionalJumpForm(std::int32_t origin, std::int32_t target, const BitTest& test,
                                          std::uint8_t optimiseLevel, bool bitTestNext) {
  const std::int64_t delta = Distance(origin, target);
  if (SingleSkipAllowed(delta, test, optimiseLevel, bitTestNext)) return PlaceholderForm::SingleSkip;
  const std::int64_t d = Magnitude(delta);
  if (d <= ConditionalBranchLimit) return NearConditionalJumpForm(test);
  return d <= SkipAndBraLimit ? PlaceholderForm::SkipAndBra : PlaceholderForm::SkipAndGoto;
}

PlaceholderForm ShortestConditionalJumpForm(std::int32_t origin, std::int32_t target, const BitTest& test,
                                            std::uint8_t optimiseLevel, bool bitTestNext) {
  if (SingleSkipAllowed(Distance(origin, target), test, optimiseLevel, bitTestNext))
    return PlaceholderForm::SingleSkip;
  return NearConditionalJumpForm(test);
}

BitTestPlaceholders::BitTestPlaceholders(const ProgramLines& listingLines) {
  for (std::size_t i = 0; i < listingLines.Count(); ++i) {
    const std::string_view text = listingLines.SourceText(i);
    if (text.find('@') == std::string_view::npos) continue;  // the marker holds one; most lines none
    const std::int32_t address = listingLines.Address(i);
    if (address >= 0 && FirstTokenOf(text) == BitTestPlaceholder) addresses_.push_back(address);
  }
  std::sort(addresses_.begin(), addresses_.end());
}

bool BitTestPlaceholders::At(std::int64_t address) const {
  return std::binary_search(addresses_.begin(), addresses_.end(), address);
}

void WritePlaceholderForm(LineSink& out, PlaceholderForm form, const BitTest& test, std::string_view label,
                          std::int32_t& addressShift) {
  switch (form) {
    case PlaceholderForm::RelativeCall:
      WriteInstruction(out, "RCALL", label);
      break;
    case PlaceholderForm::LongCall:
      WriteInstruction(out, "CALL", label);
      break;
    case PlaceholderForm::RelativeJump:
      WriteInstruction(out, "BRA", label);
      break;
    case PlaceholderForm::LongJump:
      WriteInstruction(out, "GOTO", label);
      break;
    case PlaceholderForm::SingleSkip:
      WriteSingleSkip(out, test);
      break;
    case PlaceholderForm::ConditionalBranch:
      WriteInstruction(out, BranchOnStatusBit(test.bit, test.jumpIfSet != 0), label);
      break;
    case PlaceholderForm::DigitCarrySkipAndBra:
      // STATUS sits in the access bank, so this skip line always names it through ",0".
      WriteSkipOverJump(out, BitTest{test.jumpIfSet, StatusRegister, DigitCarryBit, 0});
      WriteInstruction(out, "BRA", label);
      break;
    case PlaceholderForm::SkipAndBra:
      WriteSkipOverJump(out, test);
      WriteInstruction(out, "BRA", label);
      break;
    case PlaceholderForm::SkipAndGoto:
      WriteSkipOverJump(out, test);
      WriteInstruction(out, "GOTO", label);
      break;
  }
  addressShift += FormBytes(form) - WordBytes;
}

void WriteCall(LineSink& out, std::int32_t origin, std::int32_t target, std::string_view label,
               std::int32_t& addressShift) {
  WritePlaceholderForm(out, ChooseCallForm(origin, target), BitTest{}, label, addressShift);
}

void WriteJump(LineSink& out, std::int32_t origin, std::int32_t target, std::string_view label,
               std::int32_t& addressShift) {
  WritePlaceholderForm(out, ChooseJumpForm(origin, target), BitTest{}, label, addressShift);
}

void WriteConditionalJump(LineSink& out, std::int32_t origin, std::int32_t target, const BitTest& test,
                          std::string_view label, std::uint8_t optimiseLevel, bool bitTestNext,
                          std::int32_t& addressShift) {
  WritePlaceholderForm(out, ChooseConditionalJumpForm(origin, target, test, optimiseLevel, bitTestNext), test, label,
                       addressShift);
}
