#include "listing/assembly_errors.h"

#include <algorithm>

#include "listing/scanner.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view SkipBlanksIn(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

// True when `text` begins with `upperWord` in any letter case; the rest is left in `text`.
bool TakeWord(std::string_view& text, std::string_view upperWord) {
  if (!StartsWithUpperCased(text, upperWord)) return false;
  text.remove_prefix(upperWord.size());
  return true;
}

// "Errors   :     2", as the assembler ends its listing.
bool IsErrorCountAboveZero(std::string_view line) {
  if (!TakeWord(line, "ERRORS")) return false;
  line = SkipBlanksIn(line);
  if (line.empty() || line.front() != ':') return false;
  line = SkipBlanksIn(line.substr(1));
  for (char c : line) {
    if (c < '0' || c > '9') break;
    if (c != '0') return true;
  }
  return false;
}

}  // namespace

bool RecordsAssemblyError(std::string_view line) {
  line = SkipBlanksIn(line);
  // Every line of every listing is asked: most begin with an address, a blank or a heading.
  if (line.empty() || UpperAscii(line.front()) != 'E') return false;
  std::string_view word = line.substr(0, std::min(line.find(' '), line.find('\t')));
  return TakeWord(word, "ERROR[") || IsErrorCountAboveZero(line);
}
