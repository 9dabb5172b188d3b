#pragma once
// The user's program as its file holds it: each line's text and the line end that followed
// it, so that the lines the tool does not change are written back byte for byte.
#include <string>
#include <string_view>
#include <vector>

struct UserLine {
  std::string text;  // without its line end
  std::string end;   // "\n", "\r\n", or "" for a last line without one
};

// A line ends at LF, as the assembler counts lines; a CR right before the LF belongs to the
// line end.
std::vector<UserLine> SplitUserSource(std::string_view bytes);
std::string JoinUserSource(const std::vector<UserLine>& lines);
