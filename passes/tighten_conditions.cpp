#include "passes/tighten_conditions.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "listing/progress.h"
#include "listing/run.h"
#include "listing/scanner.h"
#include "listing/text_file.h"
#include "passes/inline_block.h"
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
// Anything else ("1", "BANKED", an empty operand, a name or an expression whose value this pass
// cannot know) is taken as naming another register.
BankOperand BankOperandBehindBit(std::string_view rest) {
  rest = TrimBlanks(rest.substr(0, CommentStart(rest)));
  if (rest.empty()) return BankOperand::AccessBank;
  if (rest.front() != ',') return BankOperand::BankedOrUnknown;
  const std::string_view access = TrimBlanks(rest.substr(1));
  return access == "0" || access == "ACCESS" ? BankOperand::AccessBank : BankOperand::BankedOrUnknown;
}

class ConditionWalk {
 public:
  ConditionWalk(Run& run, Progress& progress, TextFileWriter& writer)
      : run_(run), progress_(progress), writer_(writer) {}

  void Walk() {
    LineIndex = 0;
    while (LineIndex < run_.LineCount) Step();
  }
  // The pairs that became one conditional branch.
  std::uint32_t Folded() const { return folded_; }

 private:
  void Step() {
    // Only a block start or a bit test asks for more than writing the line as it stands.
    const std::string_view text = run_.ListingLines.SourceText(LineIndex);
    if (!StartsInlineBlock(text) && text.find("BTFS") == std::string_view::npos) {
      writer_.WriteLine(text);
      ++LineIndex;
      ShowLineProgress(progress_, LineIndex);
      progress_.ProcessMessages();
      return;
    }
    LineAddress = scanner_.LoadSourceText(run_.ListingLines, LineIndex);
    bool toWrite = true;
    if (StartsInlineBlock(scanner_.Line())) {
      PassBlockThrough();
      toWrite = false;
    } else if (FindWord(SkipIfClear, scanner_.Line()) > 0) {
      if (scanner_.FirstTokenIs(SkipIfClear)) toWrite = !TryFold(false);
    } else if (FindWord(SkipIfSet, scanner_.Line()) > 0) {
      if (scanner_.FirstTokenIs(SkipIfSet)) toWrite = !TryFold(true);
    }
    if (toWrite) {
      writer_.WriteLine(scanner_.Line());
      ++LineIndex;
    }
    ShowLineProgress(progress_, LineIndex);
    progress_.ProcessMessages();
  }

  // The compiler's inline assembler is written as it stands, without its two marker lines.
  void PassBlockThrough() {
    LineIndex = WalkInlineBlock(scanner_, run_.ListingLines, run_.LineCount, LineIndex,
                                [this](std::uint32_t, std::string_view text) { writer_.WriteLine(text); })
                    .next;
  }

  SkipOperands ReadSkipOperands() {
    SkipOperands operands;
    scanner_.ReadToken();
    operands.registerName = scanner_.Token();
    const std::string_view line = scanner_.Line();
    const std::size_t end = scanner_.ScanPos;  // the comma or blank that ended the register
    if (end < line.size()) {
      operands.bit = end + 1 < line.size() ? line[end + 1] : '\0';
      const std::size_t behindBit = std::min(end + 2, line.size());
      operands.bitAlone = behindBit == line.size() || EndsOperand(line[behindBit]);
      operands.bank = BankOperandBehindBit(line.substr(behindBit));
    }
    return operands;
  }

  // Whether the listing line at `index` stands in the shadow of a skip instruction: the
  // nearest earlier line that is not passed over is one. Asked only for a fold, so the walk
  // back is short.
  bool InShadowOfSkip(std::uint32_t index) const {
    while (index-- > 0) {
      const SkipLineKind kind = ClassifySkipLine(run_.ListingLines.SourceText(index));
      if (kind != SkipLineKind::PassedOver) return kind == SkipLineKind::SkipInstruction;
    }
    return false;
  }

  // Both addresses have been shifted alike, so the distance is the listed one; a target shifted
  // below zero lies among the bytes this pass has already removed. The branch line stands one
  // word after the skip, so the fold must stay below the conditional branches' limit.
  bool WithinFoldReach(std::int32_t TargetAddress) const {
    const std::int64_t distance = static_cast<std::int64_t>(TargetAddress) - LineAddress;
    return std::llabs(distance) < ConditionalBranchLimit && TargetAddress >= 0;
  }

  void WriteFold(bool skipIfSet, int bit, const std::string& label) {
    // A skip on the bit being set, then BRA, branches when it is clear, and the other way round.
    const std::string_view branch = BranchOnStatusBit(bit, !skipIfSet);
    if (branch.empty()) {  // the digit carry: the pair again, in its canonical form
      writer_.WriteLine(InstructionLine(skipIfSet ? SkipIfSet : SkipIfClear, BitOperands(StatusRegister, bit, 0)));
      writer_.WriteLine(InstructionLine("BRA", label));
      return;
    }
    writer_.WriteLine(InstructionLine(branch, label));
    run_.AddressShift -= WordBytes;
    ++folded_;
  }

  // The scanner holds the skip line at LineIndex, its first token read. Folds it with a BRA on
  // the next line when it may; returns true when the pair has been written, false when the skip
  // line (back in the scanner, LineIndex on it) is still to be written and its next line
  // handled in its own turn. A skip that is itself skipped keeps its pair: one conditional
  // branch in place of two instructions would change what the earlier skip skips.
  bool TryFold(bool skipIfSet) {
    const std::uint32_t skipIndex = LineIndex;
    const std::string skipLine(scanner_.Line());
    const SkipOperands operands = ReadSkipOperands();
    if (!TestsStatus(operands.registerName, operands.bank)) return false;
    ++LineIndex;
    LineAddress = scanner_.LoadSourceText(run_.ListingLines, LineIndex);
    if (FindWord("BRA", scanner_.Line()) > 0 && scanner_.FirstTokenIs("BRA")) {
      scanner_.ReadToken();
      const std::string label(scanner_.Token());
      std::int32_t TargetAddress = run_.SymbolList.LookupSymbol(label);
      LineAddress += run_.AddressShift;
      TargetAddress += run_.AddressShift;
      const int bit = operands.bit - '0';
      const bool bitHasRow =
          operands.bitAlone && bit >= 0 && (HasBranchOfItsOwn(bit) || bit == DigitCarryBit);
      if (WithinFoldReach(TargetAddress) && bitHasRow && !InShadowOfSkip(skipIndex)) {
        WriteFold(skipIfSet, bit, label);
        LineIndex = skipIndex + 2;
        return true;
      }
    }
    scanner_.SetLineBuffer(skipLine);
    LineIndex = skipIndex;
    return false;
  }

  Run& run_;
  Progress& progress_;
  TextFileWriter& writer_;
  Scanner scanner_;
  std::uint32_t LineIndex = 0;
  std::int32_t LineAddress = -1;
  std::uint32_t folded_ = 0;
};

}  // namespace

bool TightenConditions(Run& run, Progress& progress) {
  run.AddressShift = 0;
  const int lineTotal = GaugeValue(run.ListingLines.Count());
  progress.SetMaximum(lineTotal);
  progress.SetMessage("Tightening Conditions");
  // The new source replaces the old one only once it is whole; an error part-way (reading past
  // the last listing line) leaves the old one and goes on to the driver.
  TextFileWriter writer;
  if (!writer.Open(run.SourceFileName)) {
    run.Failure.Note(run.SourceFileName, "cannot write", writer.ErrorNumber());
    return false;
  }
  std::uint32_t folded = 0;
  try {
    ConditionWalk walk(run, progress, writer);
    walk.Walk();
    folded = walk.Folded();
  } catch (const std::out_of_range&) {
    // Reading past the last line fails the run in the driver; this says which line asked.
    run.Failure.Note(run.ListingFileName, "a skip instruction or an inline-assembler block start is its last line");
    throw;
  }
  progress.SetPosition(lineTotal);
  writer.WriteLine("    END");
  const bool written = writer.Commit();
  if (written) run.Tally.ConditionsFolded = folded;
  else run.Failure.Note(run.SourceFileName, "cannot write", writer.ErrorNumber());
  progress.ProcessMessages();
  return written;
}
