#include "shorten/included_jumps.h"

#include <set>

#include "listing/include_directive.h"
#include "listing/scanner.h"
#include "shorten/user_source.h"

namespace {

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
    if (const std::optional<std::string> included = IncludedName(line.text))
      count += CountIn(*included, read, seen, depth + 1);
    else if (IsCallOrJump(SplitSourceLine(line.text).Mnemonic(line.text)))
      ++count;
  }
  return count;
}

}  // namespace

std::vector<IncludedJumps> FindIncludedJumps(const ProgramFacts& facts, const IncludedFileReader& read) {
  std::vector<IncludedJumps> found;
  for (std::size_t i = 0; i < facts.lines.size(); ++i) {
    const std::optional<std::string> name = IncludedName(facts.Text(i));
    if (!name || facts.inMacroDefinition[i]) continue;
    std::set<std::string> seen;
    if (const std::size_t count = CountIn(*name, read, seen, 0); count > 0) found.push_back({i, *name, count});
  }
  return found;
}
