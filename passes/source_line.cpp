#include "passes/source_line.h"

#include "listing/scanner.h"
#include "passes/pic18.h"

namespace {

// The assembler's directives, upper-cased.
constexpr std::string_view Directives[] = {
    "#DEFINE", "#ELSE", "#ENDIF", "#IF", "#IFDEF", "#IFNDEF", "#INCLUDE", "#UNDEFINE", "__BADRAM", "__BADROM",
    "__CONFIG", "__IDLOCS", "__MAXRAM", "__MAXROM", "ACCESS_OVR", "BANKISEL", "BANKSEL", "CBLOCK", "CODE",
    "CODE_PACK", "CONFIG", "CONSTANT", "DA", "DATA", "DB", "DE", "DT", "DTM", "DW", "ELSE", "END", "ENDC", "ENDIF",
    "ENDM", "ENDW", "EQU", "ERROR", "ERRORLEVEL", "EXITM", "EXPAND", "EXTERN", "FILL", "GLOBAL", "IDATA",
    "IDATA_ACS", "IDLOCS", "IF", "IFDEF", "IFNDEF", "INCLUDE", "LIST", "LOCAL", "MACRO", "MESSG", "NOEXPAND",
    "NOLIST", "ORG", "PAGE", "PAGESEL", "PAGESELW", "PROCESSOR", "RADIX", "RES", "SET", "SPACE", "SUBTITLE",
    "TITLE", "UDATA", "UDATA_ACS", "UDATA_OVR", "UDATA_SHR", "VARIABLE", "WHILE",
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool InTable(std::string_view word, const std::string_view* table, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    if (EqualsUpperCased(word, table[i])) return true;
  return false;
}

// The next word of `code` from `at`: its start and size; size 0 at the end.
std::size_t SkipBlanksFrom(std::string_view code, std::size_t at) {
  while (at < code.size() && IsBlank(code[at])) ++at;
  return at;
}
std::size_t WordEnd(std::string_view code, std::size_t at) {
  while (at < code.size() && !IsBlank(code[at])) ++at;
  return at;
}

}  // namespace

bool IsInstructionOrDirective(std::string_view word) {
  return InTable(word, Pic18Instructions, std::size(Pic18Instructions)) ||
         InTable(word, Directives, std::size(Directives));
}

SourceLineFields SplitSourceLine(std::string_view line) {
  SourceLineFields fields;
  fields.commentAt = CommentStart(line);
  const std::string_view code = line.substr(0, fields.commentAt == std::string_view::npos ? line.size() : fields.commentAt);
  std::size_t at = SkipBlanksFrom(code, 0);
  std::size_t end = WordEnd(code, at);
  if (at == end) return fields;
  // A colon ends a label; a word in column 1 is one unless the assembler knows it otherwise.
  std::size_t wordEnd = end;
  const bool colon = code[end - 1] == ':';
  if (colon) wordEnd = end - 1;
  const bool label = colon || (at == 0 && !IsInstructionOrDirective(code.substr(at, wordEnd - at)));
  if (label) {
    fields.labelAt = at;
    fields.labelSize = wordEnd - at;
    at = SkipBlanksFrom(code, end);
    end = WordEnd(code, at);
  }
  fields.mnemonicAt = at;
  fields.mnemonicSize = end - at;
  std::size_t operands = SkipBlanksFrom(code, end);
  std::size_t operandsEnd = code.size();
  while (operandsEnd > operands && IsBlank(code[operandsEnd - 1])) --operandsEnd;
  fields.operandsAt = operands;
  fields.operandsSize = operandsEnd > operands ? operandsEnd - operands : 0;
  return fields;
}
