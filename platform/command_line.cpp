#include "platform/command_line.h"

namespace {

bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view text) {
  std::vector<std::string> arguments;
  std::size_t pos = 0;
  while (true) {
    while (true) {
      while (pos < text.size() && IsSeparator(text[pos])) ++pos;
      if (pos + 1 < text.size() && text[pos] == '"' && text[pos + 1] == '"') pos += 2;
      else break;
    }
    if (pos >= text.size()) return arguments;
    std::string argument;
    while (pos < text.size() && !IsSeparator(text[pos])) {
      if (text[pos] != '"') {
        argument += text[pos++];
        continue;
      }
      // An unclosed quote runs to the end of the line.
      const std::size_t close = text.find('"', pos + 1);
      const std::size_t end = close == std::string_view::npos ? text.size() : close;
      argument.append(text.substr(pos + 1, end - pos - 1));
      pos = close == std::string_view::npos ? end : end + 1;
    }
    arguments.push_back(std::move(argument));
  }
}
