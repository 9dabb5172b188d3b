#include "shorten/program_facts.h"

#include <algorithm>

#include "listing/scanner.h"
#include "listing/symbol_table.h"

namespace {

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '.' || c == '?'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

std::string Upper(std::string_view text) {
  std::string upper(text);
  UpperAsciiInPlace(upper);
  return upper;
}

// Directives that give the label in front of them a value other than the line's address.
bool SetsAValue(std::string_view mnemonic) {
  for (std::string_view word : {"EQU", "SET", "=", "CONSTANT", "VARIABLE", "MACRO", "CBLOCK"})
    if (EqualsUpperCased(mnemonic, word)) return true;
  return false;
}

}  // namespace

namespace {

std::size_t FirstComma(std::string_view operands) {
  int depth = 0;
  char quote = '\0';
  for (std::size_t i = 0; i < operands.size(); ++i) {
    const char c = operands[i];
    if (quote != '\0') {
      if (c == quote) quote = '\0';
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == ',' && depth == 0) {
      return i;
    }
  }
  return std::string_view::npos;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string_view FirstOperand(std::string_view operands) { return Trimmed(operands.substr(0, FirstComma(operands))); }

std::string_view OperandsAfterFirst(std::string_view operands) {
  const std::size_t comma = FirstComma(operands);
  return comma == std::string_view::npos ? std::string_view() : Trimmed(operands.substr(comma + 1));
}

bool IsPlainName(std::string_view text) {
  if (text.empty() || !IsNameStart(text[0])) return false;
  return std::all_of(text.begin(), text.end(), IsNameChar);
}

std::vector<SourceLineFields> SplitUserLines(const std::vector<UserLine>& lines) {
  std::vector<SourceLineFields> fields;
  fields.reserve(lines.size());
  for (const UserLine& line : lines) fields.push_back(SplitSourceLine(line.text));
  return fields;
}

ProgramFacts::ProgramFacts(const std::vector<UserLine>& userLines, std::vector<SourceLineFields> lineFields,
                           const AssembledLines& assembledLines, const SymbolTable& table)
    : lines(userLines), assembled(assembledLines), symbols(table), fields(std::move(lineFields)) {
  inMacroDefinition.assign(lines.size(), false);
  inWhileLoop.assign(lines.size(), false);
  bool macro = false;
  int whileDepth = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view mnemonic = Mnemonic(i);
    if (EqualsUpperCased(mnemonic, "MACRO")) macro = true;
    if (EqualsUpperCased(mnemonic, "WHILE") && !macro) ++whileDepth;
    inMacroDefinition[i] = macro;
    inWhileLoop[i] = whileDepth > 0;
    if (EqualsUpperCased(mnemonic, "ENDM")) macro = false;
    if (EqualsUpperCased(mnemonic, "ENDW") && !macro && whileDepth > 0) --whileDepth;
    if (macro) continue;
    const std::string_view label = fields[i].Label(lines[i].text);
    const AssembledLine code = Code(i);
    if (EqualsUpperCased(mnemonic, "ORG") && code.address >= 0) sectionStarts.push_back(code.address);
    if (label.empty()) continue;
    const bool hereAddress = EqualsUpperCased(mnemonic, "EQU") && Operands(i) == "$";
    if (SetsAValue(mnemonic) && !hereAddress) {
      constants.insert(Upper(label));
    } else if (code.address >= 0) {
      const std::optional<std::int64_t> value = Symbol(label);
      codeLabels[Upper(label)] = value ? *value : code.address;
    }
  }
  std::sort(sectionStarts.begin(), sectionStarts.end());
}

bool ProgramFacts::MnemonicIs(std::size_t line, std::string_view upperWord) const {
  return EqualsUpperCased(Mnemonic(line), upperWord);
}

std::optional<std::int64_t> ProgramFacts::Symbol(std::string_view name) const {
  const std::int32_t value = symbols.LookupSymbol(Upper(name));
  if (value == -1) return std::nullopt;
  return static_cast<std::int64_t>(static_cast<std::uint32_t>(value));
}

std::int64_t ProgramFacts::SectionStart(std::int64_t address) const {
  const auto above = std::upper_bound(sectionStarts.begin(), sectionStarts.end(), address);
  return above == sectionStarts.begin() ? 0 : *(above - 1);
}

std::size_t ProgramFacts::NextCodeLine(std::size_t line) const {
  for (std::size_t i = line + 1; i < lines.size(); ++i)
    if (HasCode(i)) return i;
  return std::string_view::npos;
}

std::size_t ProgramFacts::PreviousCodeLine(std::size_t line) const {
  for (std::size_t i = line; i-- > 0;)
    if (HasCode(i)) return i;
  return std::string_view::npos;
}
