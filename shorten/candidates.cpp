#include "shorten/candidates.h"

#include <optional>

#include "listing/scanner.h"

namespace {

// The line's fields hold nothing but a comment, or nothing at all.
bool HoldsNoStatement(const ProgramFacts& facts, std::size_t line) {
  const SourceLineFields& fields = facts.fields[line];
  return fields.labelSize == 0 && fields.mnemonicSize == 0;
}

class CandidateFinder {
 public:
  CandidateFinder(const ProgramFacts& facts, const std::vector<std::string>& kept, const CandidateRules& rules)
      : facts_(facts), kept_(kept), rules_(rules) {}

  std::vector<Candidate> Find() {
    for (std::size_t i = 0; i < facts_.lines.size(); ++i) {
      if (i == consumedJumpLine_) continue;
      if (facts_.MnemonicIs(i, "BTFSC") || facts_.MnemonicIs(i, "BTFSS")) {
        BitTest(i);
      } else {
        for (const auto& [word, form] : {std::pair{"CALL", WrittenForm::Call}, {"RCALL", WrittenForm::RelativeCall},
                                         {"GOTO", WrittenForm::Goto}, {"BRA", WrittenForm::Bra}})
          if (facts_.MnemonicIs(i, word)) Jump(i, form);
      }
    }
    return std::move(found_);
  }

 private:
  // Why an instruction on `line` cannot be left to the optimiser whatever its operands; empty
  // when it can.
  std::string PlaceReason(std::size_t line) const {
    if (facts_.inMacroDefinition[line]) return "it stands in a macro definition";
    if (facts_.inWhileLoop[line]) return "it stands in a WHILE loop, one line for many instructions";
    if (!facts_.HasCode(line)) return "the assembler made no code for it";
    return kept_[line];
  }

  // The target's name when the instruction's operand is a plain label the code was assembled
  // with; empty otherwise.
  std::string PlainLabel(std::size_t line, std::string_view operand) const {
    const AssembledLine code = facts_.Code(line);
    const std::optional<DecodedJump> jump = DecodeJump(code.address, code.words);
    if (!jump || !IsPlainName(operand)) return std::string();
    std::string upper(operand);
    UpperAsciiInPlace(upper);
    if (facts_.constants.count(upper) > 0 || facts_.Symbol(operand) != jump->target) return std::string();
    return std::string(operand);
  }

  void Jump(std::size_t line, WrittenForm form) {
    Candidate candidate{line, line, form, std::string(FirstOperand(facts_.Operands(line))), {}, PlaceReason(line)};
    if (candidate.Converted()) candidate.keptBecause = JumpReason(line, form);
    found_.push_back(std::move(candidate));
  }

  std::string JumpReason(std::size_t line, WrittenForm form) const {
    const std::string_view operands = facts_.Operands(line);
    const AssembledLine code = facts_.Code(line);
    const std::optional<DecodedJump> jump = DecodeJump(code.address, code.words);
    if (form == WrittenForm::Call && jump && jump->fast)
      return "a fast call (,FAST) restores W, STATUS and BSR on return, which RCALL cannot";
    const std::string_view second = OperandsAfterFirst(operands);
    if (form == WrittenForm::Call && !second.empty() && second != "0")
      return "its second operand is not 0";
    if (PlainLabel(line, FirstOperand(operands)).empty()) return "its operand is not a plain label of the program";
    if (!rules_.relaxToReach && (form == WrittenForm::Bra || form == WrittenForm::RelativeCall))
      return "it is already short; without -r the optimiser could only lengthen it";
    return std::string();
  }

  // The next line that holds a statement, past comments and empty lines.
  std::size_t NextStatement(std::size_t line) const {
    for (std::size_t i = line + 1; i < facts_.lines.size(); ++i)
      if (!HoldsNoStatement(facts_, i)) return i;
    return std::string_view::npos;
  }

  // A skip whose instruction before it may skip it: the pair must stay two instructions.
  bool InShadowOfSkip(std::size_t line) const {
    for (std::size_t i = line; i-- > 0;) {
      if (HoldsNoStatement(facts_, i) || facts_.fields[i].mnemonicSize == 0) continue;
      if (facts_.HasCode(i)) return IsSkipInstruction(facts_.Code(i).words);
      // A macro's expansion may end in a skip; a directive makes no code and is passed over.
      if (!IsInstructionOrDirective(facts_.Mnemonic(i))) return true;
    }
    return false;
  }

  void BitTest(std::size_t skip) {
    const std::size_t jump = NextStatement(skip);
    if (jump == std::string_view::npos || !(facts_.MnemonicIs(jump, "GOTO") || facts_.MnemonicIs(jump, "BRA"))) return;
    // A jump with a label of its own is reached from elsewhere too: it stays an instruction of
    // its own, and may be shortened as one.
    if (facts_.fields[jump].labelSize > 0) return;
    const WrittenForm form = facts_.MnemonicIs(jump, "GOTO") ? WrittenForm::SkipAndGoto : WrittenForm::SkipAndBra;
    Candidate candidate{skip, jump, form, std::string(FirstOperand(facts_.Operands(jump))), {}, PlaceReason(skip)};
    if (candidate.Converted()) candidate.keptBecause = PlaceReason(jump);
    const std::optional<DecodedBitTest> test =
        facts_.HasCode(skip) ? DecodeBitTest(facts_.Code(skip).words) : std::nullopt;
    if (test) candidate.test = *test;
    if (candidate.Converted() && !test) candidate.keptBecause = "the assembler made no bit test of it";
    if (candidate.Converted() && InShadowOfSkip(skip))
      candidate.keptBecause = "the instruction before it may skip it, and it must stay two instructions";
    if (candidate.Converted() && PlainLabel(jump, candidate.label).empty())
      candidate.keptBecause = "its jump's operand is not a plain label of the program";
    if (candidate.Converted() && !rules_.relaxToReach && form == WrittenForm::SkipAndBra)
      candidate.keptBecause = "its BRA already reaches; without -r the optimiser could only lengthen it";
    // A pair left as written leaves its jump to be shortened as an instruction of its own,
    // which stays one instruction whatever skips it.
    if (candidate.Converted()) consumedJumpLine_ = jump;
    found_.push_back(std::move(candidate));
  }

  const ProgramFacts& facts_;
  const std::vector<std::string>& kept_;
  const CandidateRules& rules_;
  std::vector<Candidate> found_;
  std::size_t consumedJumpLine_ = std::string_view::npos;
};

}  // namespace

std::string_view WrittenFormName(WrittenForm form, bool skipIfSet) {
  switch (form) {
    case WrittenForm::Call: return "CALL";
    case WrittenForm::RelativeCall: return "RCALL";
    case WrittenForm::Goto: return "GOTO";
    case WrittenForm::Bra: return "BRA";
    case WrittenForm::SkipAndGoto: return skipIfSet ? "BTFSS + GOTO" : "BTFSC + GOTO";
    case WrittenForm::SkipAndBra: return skipIfSet ? "BTFSS + BRA" : "BTFSC + BRA";
  }
  return "?";
}

std::vector<Candidate> FindCandidates(const ProgramFacts& facts, const std::vector<std::string>& kept,
                                      const CandidateRules& rules) {
  return CandidateFinder(facts, kept, rules).Find();
}
