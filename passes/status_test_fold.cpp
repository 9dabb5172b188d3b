#include "passes/status_test_fold.h"

#include <algorithm>
#include <string_view>

#include "passes/instruction_line.h"
#include "passes/pic18.h"
#include "passes/skip_instruction.h"

namespace {

// The register operand, and the bit as the single character right behind the comma (or blank)
// that ended it: "STATUS,2,0" gives 2. The register is held whole, as any token is.
struct SkipOperands {
  std::string registerName;
  char bit = '\0';  // zero when the line ends behind the register
  // The bit is that one digit alone ("STATUS,0x2" names bit 2, not bit 0).
  bool bitAlone = false;
  BankOperand bank = BankOperand::AccessBank;
};

bool EndsOperand(char c) { return c == '\0' || c == ',' || c == ' ' || c == '\t' || c == ';'; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The access operand behind the bit, read as the assembler reads it: blanks may stand around
// its comma and its value; "0" or "ACCESS", or no access operand at all, names the access bank.
// Anything else ("1", "BANKED", an empty operand, a name or an expression whose value cannot be
// known here) is taken as naming another register.
BankOperand BankOperandBehindBit(std::string_view rest) {
  rest = TrimBlanks(rest.substr(0, CommentStart(rest)));
  if (rest.empty()) return BankOperand::AccessBank;
  if (rest.front() != ',') return BankOperand::BankedOrUnknown;
  const std::string_view access = TrimBlanks(rest.substr(1));
  return access == "0" || access == "ACCESS" ? BankOperand::AccessBank : BankOperand::BankedOrUnknown;
}

// The scanner holds the skip line, its first token read.
SkipOperands ReadSkipOperands(Scanner& scanner) {
  SkipOperands operands;
  scanner.ReadToken();
  operands.registerName = scanner.Token();
  const std::string_view line = scanner.Line();
  const std::size_t end = scanner.ScanPos;  // the comma or blank that ended the register
  if (end < line.size()) {
    operands.bit = end + 1 < line.size() ? line[end + 1] : '\0';
    const std::size_t behindBit = std::min(end + 2, line.size());
    operands.bitAlone = behindBit == line.size() || EndsOperand(line[behindBit]);
    operands.bank = BankOperandBehindBit(line.substr(behindBit));
  }
  return operands;
}

// Bits 0, 2, 3 and 4 have a conditional branch; the digit carry's pair is written again.
bool HasFoldRow(int bit) { return bit >= 0 && (HasBranchOfItsOwn(bit) || bit == DigitCarryBit); }

// Whether the listing line at `index` stands in the shadow of a skip instruction: the nearest
// earlier line that is not passed over is one. Asked only of a pair, so the walk back is short.
bool InShadowOfSkip(const ProgramLines& lines, std::uint32_t index) {
  while (index-- > 0) {
    const SkipLineKind kind = ClassifySkipLine(lines.SourceText(index));
    if (kind != SkipLineKind::PassedOver) return kind == SkipLineKind::SkipInstruction;
  }
  return false;
}

}  // namespace

std::optional<StatusTestPair> ReadStatusTestPair(Scanner& scanner, const ProgramLines& lines, std::uint32_t index,
                                                 bool skipIfSet) {
  const SkipOperands operands = ReadSkipOperands(scanner);
  if (!TestsStatus(operands.registerName, operands.bank)) return std::nullopt;
  const std::int32_t braAddress = scanner.LoadSourceText(lines, index + 1);
  if (FindWord("BRA", scanner.Line()) == 0 || !scanner.FirstTokenIs("BRA")) return std::nullopt;
  scanner.ReadToken();
  const int bit = operands.bit - '0';
  if (!operands.bitAlone || !HasFoldRow(bit) || InShadowOfSkip(lines, index)) return std::nullopt;
  return StatusTestPair{skipIfSet, bit, std::string(scanner.Token()), braAddress};
}

int WriteFoldedPair(LineSink& out, const StatusTestPair& pair) {
  // A skip on the bit being set, then BRA, branches when it is clear, and the other way round.
  const std::string_view branch = BranchOnStatusBit(pair.bit, !pair.skipIfSet);
  if (branch.empty()) {
    out.WriteLine(InstructionLine(pair.skipIfSet ? SkipIfSet : SkipIfClear, BitOperands(StatusRegister, pair.bit, 0)));
    out.WriteLine(InstructionLine("BRA", pair.label));
    return 0;
  }
  out.WriteLine(InstructionLine(branch, pair.label));
  return WordBytes;
}
