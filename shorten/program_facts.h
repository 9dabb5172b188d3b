#pragma once
// What the tool knows of the user's program after assembling it as given: each line's fields,
// the address and code the assembler made for it, the labels of its code, its constants, where
// its sections begin, and which lines stand in a macro definition or a WHILE loop.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "passes/source_line.h"
#include "shorten/assembled_lines.h"
#include "shorten/user_source.h"

class SymbolTable;

// The fields of each line, split once for every reader.
std::vector<SourceLineFields> SplitUserLines(const std::vector<UserLine>& lines);

struct ProgramFacts {
  ProgramFacts(const std::vector<UserLine>& userLines, std::vector<SourceLineFields> lineFields,
               const AssembledLines& assembledLines, const SymbolTable& table);

  const std::vector<UserLine>& lines;
  const AssembledLines& assembled;
  const SymbolTable& symbols;
  std::vector<SourceLineFields> fields;  // by line index
  std::vector<bool> inMacroDefinition;   // between MACRO and ENDM: a pattern, not code
  std::vector<bool> inWhileLoop;         // between WHILE and ENDW: one line, many instructions
  // Upper-cased names: labels of code defined on the program's own lines, and their addresses;
  // names set to a value by EQU, SET, CONSTANT or VARIABLE.
  std::map<std::string, std::int64_t> codeLabels;
  std::set<std::string> constants;
  std::vector<std::int64_t> sectionStarts;  // ORG addresses, sorted

  std::string_view Text(std::size_t line) const { return lines[line].text; }
  std::string_view Mnemonic(std::size_t line) const { return fields[line].Mnemonic(lines[line].text); }
  std::string_view Operands(std::size_t line) const { return fields[line].Operands(lines[line].text); }
  bool MnemonicIs(std::size_t line, std::string_view upperWord) const;
  AssembledLine Code(std::size_t line) const { return assembled.Line(line + 1); }
  bool HasCode(std::size_t line) const { return !Code(line).words.empty() && Code(line).address >= 0; }
  // The value of a symbol (any letter case), nothing when the table has no such symbol.
  std::optional<std::int64_t> Symbol(std::string_view name) const;
  // The address where the section holding `address` begins: the ORG at or below it.
  std::int64_t SectionStart(std::int64_t address) const;
  // The next line after `line` that holds code, and the one before; npos when none.
  std::size_t NextCodeLine(std::size_t line) const;
  std::size_t PreviousCodeLine(std::size_t line) const;
};

// The operands up to the first comma outside parentheses and quotes, and what follows that
// comma (blanks trimmed at both ends, empty when there is none).
std::string_view FirstOperand(std::string_view operands);
std::string_view OperandsAfterFirst(std::string_view operands);

// Whether `text` is one name as the assembler writes names: a letter, '_', '.' or '?' first,
// then letters, digits and those.
bool IsPlainName(std::string_view text);
