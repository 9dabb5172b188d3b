#include "listing/include_directive.h"

#include "listing/scanner.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::string> IncludedName(std::string_view sourceText) {
  constexpr std::string_view Keyword = "INCLUDE";
  std::string_view rest = SkipBlanks(sourceText);
  if (!rest.empty() && rest.front() == '#') rest.remove_prefix(1);
  if (!StartsWithUpperCased(rest, Keyword)) return std::nullopt;
  rest.remove_prefix(Keyword.size());
  const bool blankAfterKeyword = !rest.empty() && IsBlank(rest.front());
  rest = SkipBlanks(rest);
  std::string_view name;
  if (!rest.empty() && (rest.front() == '<' || rest.front() == '"')) {
    // gpasm takes the name up to the closing character, or any other quote, angle bracket or
    // comment.
    rest.remove_prefix(1);
    name = rest.substr(0, rest.find_first_of("<>\";"));
  } else if (blankAfterKeyword) {
    // A bare name runs to the comment or the end of the line, without the blanks before them.
    name = TrimTrailingBlanks(rest.substr(0, rest.find(';')));
  }
  if (name.empty()) return std::nullopt;
  return std::string(name);
}
