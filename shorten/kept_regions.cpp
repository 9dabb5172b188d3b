#include "shorten/kept_regions.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "listing/scanner.h"
#include "passes/pic18.h"
#include "shorten/instruction_encoding.h"
#include "shorten/program_memory.h"

namespace {

std::string LineNumber(std::size_t line) { return std::to_string(line + 1); }

std::string Upper(std::string_view text) {
  std::string upper(text);
  UpperAsciiInPlace(upper);
  return upper;
}

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '?';
}

// The operands' names, and whether '$' stands in them as the location counter; quoted text is
// data and left out.
struct ExpressionParts {
  std::vector<std::string> names;  // upper-cased
  bool location = false;
  // '$' counted from: an offset added to it or taken from it ($+4, $-2), not $ alone
  // (HIGH $, a jump to itself), whose value the assembler works out wherever the code stands.
  bool locationOffset = false;
  bool minus = false;
  bool plus = false;
};

ExpressionParts PartsOf(std::string_view operands) {
  ExpressionParts parts;
  char quote = '\0';
  for (std::size_t i = 0; i < operands.size(); ++i) {
    const char c = operands[i];
    if (quote != '\0') {
      if (c == quote) quote = '\0';
      continue;
    }
    if (c == '\'' || c == '"') {
      // A radix prefix (H'0A', B'0101') is a number, not a name.
      if (!parts.names.empty() && i > 0 && IsNameChar(operands[i - 1]) && parts.names.back().size() == 1)
        parts.names.pop_back();
      quote = c;
    } else if (c == '$') {
      parts.location = true;
      const std::size_t after = operands.find_first_not_of(" \t", i + 1);
      const std::size_t before = i == 0 ? std::string_view::npos : operands.find_last_not_of(" \t", i - 1);
      parts.locationOffset |= (after != std::string_view::npos && (operands[after] == '+' || operands[after] == '-')) ||
                              (before != std::string_view::npos && (operands[before] == '+' || operands[before] == '-'));
    } else if (c == '-') {
      parts.minus = true;
    } else if (c == '+') {
      parts.plus = true;
    } else if (IsNameChar(c)) {
      std::size_t end = i;
      while (end < operands.size() && IsNameChar(operands[end])) ++end;
      const std::string_view word = operands.substr(i, end - i);
      if (!(word[0] >= '0' && word[0] <= '9')) parts.names.push_back(Upper(word));
      i = end - 1;
    }
  }
  return parts;
}

class KeptLines {
 public:
  explicit KeptLines(const ProgramFacts& facts) : facts_(facts), reasons_(facts.lines.size()) {}

  std::vector<std::string> Find() {
    MarkedByTheUser();
    // Boot loaders that live at the top of memory copy a program's first words there and
    // jump to the copy: a relative jump would land wrong from there, so the reset vector's
    // jumps stay absolute.
    KeepAddresses(0, HighInterruptVector - 1,
                  "it stands at the reset vector, whose words boot loaders copy elsewhere, where only a GOTO or "
                  "CALL lands right");
    for (const ComputedJump& jump : FindComputedJumps(facts_)) {
      const std::string why = "it follows the computed jump of line " + LineNumber(jump.write);
      for (std::size_t i = jump.write; i <= jump.lastEntry; ++i)
        if (facts_.HasCode(i)) Keep(i, why);
    }
    for (std::size_t i = 0; i < facts_.lines.size(); ++i) {
      if (facts_.inMacroDefinition[i]) continue;
      TableEntries(i);
      Operands(i);
    }
    ReturnAddressesMoved();
    return std::move(reasons_);
  }

 private:
  // A routine that writes TOSU, TOSH or TOSL returns elsewhere than after its call, by a
  // distance the program counts (ADDWF TOSL to skip the words after the call, or data read
  // through the return address): the code after each call, up to the next label, keeps its
  // size.
  void ReturnAddressesMoved() {
    std::size_t write = 0;
    while (write < facts_.lines.size() &&
           (facts_.inMacroDefinition[write] || !facts_.HasCode(write) || !WritesReturnAddress(facts_.Code(write).words)))
      ++write;
    if (write == facts_.lines.size()) return;
    const std::string why =
        "the code after a call may be counted: line " + LineNumber(write) + " changes a return address";
    for (std::size_t call = 0; call < facts_.lines.size(); ++call) {
      if (!facts_.HasCode(call) || !IsCall(facts_.Code(call).words)) continue;
      for (std::size_t i = call + 1; i < facts_.lines.size() && facts_.fields[i].labelSize == 0; ++i)
        if (facts_.HasCode(i)) Keep(i, why);
    }
  }

  void Keep(std::size_t line, const std::string& why) {
    if (reasons_[line].empty()) reasons_[line] = why;
  }

  // Every line whose code begins in [low, high].
  void KeepAddresses(std::int64_t low, std::int64_t high, const std::string& why) {
    for (std::size_t i = 0; i < facts_.lines.size(); ++i) {
      const std::int32_t address = facts_.Code(i).address;
      if (address >= 0 && address >= low && address <= high && !facts_.inMacroDefinition[i]) Keep(i, why);
    }
  }

  // Whether the program's own code reaches `address` in its section: an address beyond it
  // (another program's, a bootloader's application) holds nothing that shortening moves.
  bool CodeAtOrBeyond(std::int64_t address) const {
    const std::int64_t section = facts_.SectionStart(address);
    for (std::size_t i = 0; i < facts_.lines.size(); ++i) {
      const std::int32_t at = facts_.Code(i).address;
      if (facts_.HasCode(i) && at >= address && at < ProgramMemoryEnd && facts_.SectionStart(at) == section) return true;
    }
    return false;
  }

  std::int64_t SectionEnd(std::int64_t address) const {
    const auto above = std::upper_bound(facts_.sectionStarts.begin(), facts_.sectionStarts.end(), address);
    return above == facts_.sectionStarts.end() ? INT64_MAX : *above - 1;
  }

  // What follows the keep mark in a comment ("-FROM", "-TO", anything else), or nothing when
  // the comment holds no mark.
  static std::optional<std::string_view> KeepMarkIn(std::string_view comment) {
    constexpr std::string_view Mark = KeepMark;
    for (std::size_t at = comment.find_first_of("Vv"); at != std::string_view::npos;
         at = comment.find_first_of("Vv", at + 1))
      if (StartsWithUpperCased(comment.substr(at), Mark)) return comment.substr(at + Mark.size());
    return std::nullopt;
  }

  void MarkedByTheUser() {
    bool region = false;
    for (std::size_t i = 0; i < facts_.lines.size(); ++i) {
      const std::optional<std::string_view> mark = KeepMarkIn(facts_.fields[i].Comment(facts_.Text(i)));
      if (mark && StartsWithUpperCased(*mark, "-FROM")) region = true;
      if (region || mark) Keep(i, "the line is marked velkar:keep");
      if (mark && StartsWithUpperCased(*mark, "-TO")) region = false;
    }
  }

  bool HasLabelBetween(std::size_t from, std::size_t to) const {
    for (std::size_t i = from + 1; i <= to; ++i)
      if (facts_.fields[i].labelSize > 0 || facts_.MnemonicIs(i, "ORG")) return true;
    return false;
  }

  // A jump right after a jump or return, with no label of its own, can only be reached by a
  // computed jump: it and the run of entries before it form a table.
  void TableEntries(std::size_t line) {
    if (!facts_.HasCode(line)) return;
    const AssembledLine code = facts_.Code(line);
    const std::optional<DecodedJump> jump = DecodeJump(code.address, code.words);
    if (!jump || (jump->kind != JumpKind::Goto && jump->kind != JumpKind::Bra)) return;
    std::size_t entry = line;
    std::size_t before = facts_.PreviousCodeLine(entry);
    if (before == std::string_view::npos || HasLabelBetween(before, entry) || !Unreachable(before)) return;
    const std::string why = "it is an entry of a jump table (no way reaches it but a computed jump)";
    Keep(entry, why);
    while (before != std::string_view::npos && IsTableEntry(facts_.Code(before).address, facts_.Code(before).words)) {
      Keep(before, why);
      if (HasLabelBetween(facts_.PreviousCodeLine(before), before)) break;
      before = facts_.PreviousCodeLine(before);
    }
  }

  // The instruction never goes on to the next one, and no skip can pass over it.
  bool Unreachable(std::size_t line) const {
    if (!EndsTheWay(facts_.Code(line).address, facts_.Code(line).words)) return false;
    const std::size_t before = facts_.PreviousCodeLine(line);
    return before == std::string_view::npos || !IsSkipInstruction(facts_.Code(before).words);
  }

  void Operands(std::size_t line) {
    const bool hereLabel = facts_.MnemonicIs(line, "EQU") && facts_.Operands(line) == "$";
    const AssembledLine code = facts_.Code(line);
    const std::optional<DecodedJump> jump = facts_.HasCode(line) ? DecodeJump(code.address, code.words) : std::nullopt;
    // A jump's place is its first operand; a CALL's second (FAST, 0) is no expression of it.
    const std::string_view operands = jump ? FirstOperand(facts_.Operands(line)) : facts_.Operands(line);
    // Most lines need no closer look: a jump to a name, or operands that neither count from $
    // nor add to or take from anything.
    if (operands.find_first_of("$+-") == std::string_view::npos &&
        (!jump || (IsPlainName(operands) && !facts_.constants.count(Upper(operands)))))
      return;
    const ExpressionParts parts = PartsOf(operands);
    std::vector<std::int64_t> labels;
    for (const std::string& name : parts.names) {
      const auto found = facts_.codeLabels.find(name);
      if (found != facts_.codeLabels.end()) labels.push_back(found->second);
    }
    if ((jump && parts.location) || (parts.locationOffset && !hereLabel)) {
      Keep(line, "its operand counts from $, the place of the instruction");
      const std::string why = "it lies where the $-relative operand of line " + LineNumber(line) + " counts";
      if (jump) {
        KeepAddresses(std::min<std::int64_t>(code.address, jump->target), std::max<std::int64_t>(code.address, jump->target),
                      why);
      } else if (code.address >= 0) {
        KeepAddresses(facts_.SectionStart(code.address), SectionEnd(code.address), why);
      }
      return;
    }
    if (labels.size() >= 2 && parts.minus) {
      const auto [low, high] = std::minmax_element(labels.begin(), labels.end());
      KeepAddresses(*low, *high, "it lies between labels whose difference line " + LineNumber(line) + " uses");
      return;
    }
    if (jump) {
      // A name alone moves with the code it names: a label here or in an included file. A
      // number, a constant or an offset from a label names a place the code before it must
      // not move.
      const bool oneName = parts.names.size() == 1 && !parts.plus && !parts.minus;
      if (oneName && facts_.constants.count(parts.names[0]) == 0) return;
      const std::string why = "it lies before the place line " + LineNumber(line) + " jumps to by number or offset";
      if (labels.size() == 1) KeepAddresses(std::min(labels[0], jump->target), std::max(labels[0], jump->target), why);
      else if (CodeAtOrBeyond(jump->target)) KeepAddresses(facts_.SectionStart(jump->target), jump->target, why);
      return;
    }
    if (labels.size() == 1 && (parts.plus || parts.minus)) {
      KeepAddresses(labels[0], SectionEnd(labels[0]),
                    "it lies after a label that line " + LineNumber(line) + " offsets");
    }
  }

  const ProgramFacts& facts_;
  std::vector<std::string> reasons_;
};

}  // namespace

std::vector<std::string> FindKeptLines(const ProgramFacts& facts) { return KeptLines(facts).Find(); }

std::vector<ComputedJump> FindComputedJumps(const ProgramFacts& facts) {
  std::vector<ComputedJump> jumps;
  for (std::size_t write = 0; write < facts.lines.size(); ++write) {
    if (facts.inMacroDefinition[write] || !facts.HasCode(write) || !WritesPcl(facts.Code(write).words)) continue;
    // The run of table entries after it, which the jump indexes by their sizes.
    ComputedJump jump{write, write};
    for (std::size_t i = facts.NextCodeLine(write); i != std::string_view::npos; i = facts.NextCodeLine(i)) {
      if (!IsTableEntry(facts.Code(i).address, facts.Code(i).words)) break;
      jump.lastEntry = i;
    }
    jumps.push_back(jump);
  }
  return jumps;
}
