#include "shorten/user_source.h"

std::vector<UserLine> SplitUserSource(std::string_view bytes) {
  std::vector<UserLine> lines;
  while (!bytes.empty()) {
    const std::size_t lf = bytes.find('\n');
    if (lf == std::string_view::npos) {
      lines.push_back({std::string(bytes), ""});
      break;
    }
    const bool crlf = lf > 0 && bytes[lf - 1] == '\r';
    lines.push_back({std::string(bytes.substr(0, crlf ? lf - 1 : lf)), crlf ? "\r\n" : "\n"});
    bytes.remove_prefix(lf + 1);
  }
  return lines;
}

std::string JoinUserSource(const std::vector<UserLine>& lines) {
  std::string bytes;
  for (const UserLine& line : lines) bytes.append(line.text).append(line.end);
  return bytes;
}
