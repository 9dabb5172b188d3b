#include "shorten/included_jumps.h"

#include <set>

#include "listing/scanner.h"
#include "shorten/user_source.h"

namespace {

bool IsInclude(std::string_view mnemonic) {
  return EqualsUpperCased(mnemonic, "INCLUDE") || EqualsUpperCased(mnemonic, "#INCLUDE");
}

bool IsCallOrJump(std::string_view mnemonic) {
  for (const char* word : {"CALL", "RCALL", "GOTO", "BRA"})
    if (EqualsUpperCased(mnemonic, word)) return true;
  return false;
}

// Nested includes are followed this deep; a file that includes itself is counted once.
constexpr int MaxDepth = 16;

std::size_t CountIn(const std::string& name, const IncludedFileReader& read, std::set<std::string>& seen, int depth) {
  if (depth > MaxDepth || !seen.insert(name).second) return 0;
  const std::optional<std::string> text = read(name);
  if (!text) return 0;
  std::size_t count = 0;
  for (const UserLine& line : SplitUserSource(*text)) {
    const SourceLineFields fields = SplitSourceLine(line.text);
    const std::string_view mnemonic = fields.Mnemonic(line.text);
    if (IsCallOrJump(mnemonic)) ++count;
    else if (IsInclude(mnemonic))
      count += CountIn(std::string(IncludedName(fields.Operands(line.text))), read, seen, depth + 1);
  }
  return count;
}

}  // namespace

std::string_view IncludedName(std::string_view operands) {
  operands = FirstOperand(operands);
  if (operands.size() >= 2 && ((operands.front() == '"' && operands.back() == '"') ||
                               (operands.front() == '<' && operands.back() == '>')))
    operands = operands.substr(1, operands.size() - 2);
  return operands;
}

std::vector<IncludedJumps> FindIncludedJumps(const ProgramFacts& facts, const IncludedFileReader& read) {
  std::vector<IncludedJumps> found;
  for (std::size_t i = 0; i < facts.lines.size(); ++i) {
    if (!IsInclude(facts.Mnemonic(i)) || facts.inMacroDefinition[i]) continue;
    const std::string name(IncludedName(facts.Operands(i)));
    std::set<std::string> seen;
    if (const std::size_t count = CountIn(name, read, seen, 0); count > 0) found.push_back({i, name, count});
  }
  return found;
}
