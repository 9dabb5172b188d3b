// The line scanner on every line of a listing built from the fuzzer's bytes: nothing is read
// or written past a buffer, and the shortcuts the readers take give the answers of the long way
// round (the scanner's own reading, a word search without a column limit, one byte at a time).
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "listing/line_layout.h"
#include "listing/scanner.h"
#include "platform/string_list.h"

namespace {

using fuzz::Require;

void CheckTokens(Scanner& scanner) {
  scanner.ScanPos = 0;
  // Every token read moves on or ends the walk; stepping over the delimiter as the passes do.
  for (std::uint32_t guard = 0; guard <= LineBufferSize; ++guard) {
    const std::uint32_t before = scanner.ScanPos;
    scanner.ReadToken();
    Require(scanner.ScanPos <= scanner.LineLength, "ReadToken stays within the line");
    Require(scanner.Token().size() < TokenBufferSize, "a token fits its buffer");
    if (scanner.ScanPos >= scanner.LineLength) break;
    if (scanner.ScanPos == before) ++scanner.ScanPos;
  }
  scanner.ScanPos = 0;
  const char next = scanner.SkipBlanks();
  Require(scanner.ScanPos <= scanner.LineLength, "SkipBlanks stays within the line");
  Require(next == '\0' || next == ' ' || next == scanner.LineBuffer[scanner.ScanPos], "SkipBlanks tells what it stopped on");
  scanner.ReadRestOfLine();
  Require(scanner.Token().size() < TokenBufferSize, "the rest of a line fits the token buffer");
}

// The column-limited searches answer as the plain ones would, up to the limit.
void CheckSearches(std::string_view word, std::string_view line) {
  const std::uint32_t column = FindWord(word, line);
  if (column != 0) {
    Require(line.substr(column - 1, word.size()) == word, "FindWord finds the word where it says");
    Require(column == 1 || line[column - 2] == ' ', "FindWord finds a whole word");
  }
  const std::uint32_t text = FindText(word, line);
  Require(text <= column || column == 0, "a whole word is also text");
  // The columns the readers ask about, and both sides of the answer.
  for (const std::uint32_t limit : {1u, SourceColumn, column, column + 1}) {
    Require(FindWordUpTo(word, line, limit) == (column != 0 && column <= limit ? column : 0u),
            "FindWordUpTo agrees with FindWord");
    Require(FindTextUpTo(word, line, limit) == (text != 0 && text <= limit ? text : 0u),
            "FindTextUpTo agrees with FindText");
    if (limit != 0) {
      Require(FindWordIs(word, line, limit) == (column == limit), "FindWordIs agrees with FindWord");
      Require(FindTextIs(word, line, limit) == (text == limit), "FindTextIs agrees with FindText");
    }
  }
}

void CheckCase(std::string_view line) {
  std::string upper(line);
  UpperAsciiInPlace(upper);
  for (std::size_t i = 0; i < line.size(); ++i)
    Require(upper[i] == UpperAscii(line[i]), "upper-casing by blocks is upper-casing byte by byte");
  std::string code;
  UpperCodeInto(line, code);
  Require(code.size() == line.size(), "upper-casing keeps the length");
  for (std::size_t i = 0; i < line.size(); ++i)
    Require(code[i] == line[i] || code[i] == UpperAscii(line[i]), "upper-casing changes only letters a to z");
  std::string again;
  UpperCodeInto(code, again);
  Require(again == code, "upper-casing a source line twice changes nothing more");
  const std::size_t comment = CommentStart(line);
  Require(comment == std::string_view::npos || line[comment] == ';', "a comment starts at a semicolon");
}

void CheckLine(std::string_view line, std::string_view previousLine) {
  Scanner scanner;
  scanner.SetLineBuffer(line);
  Require(scanner.LineLength < LineBufferSize && scanner.LineBuffer[scanner.LineLength] == '\0',
          "the line buffer holds at most 499 characters and its zero");
  scanner.ScanPos = 0;
  scanner.ReadToken();
  Require(scanner.Token() == FirstTokenOf(line), "FirstTokenOf reads what the scanner reads");
  CheckTokens(scanner);

  ProgramLines lines;
  lines.Add(line);
  Scanner source;
  const std::int32_t address = source.LoadSourceText(lines, 0);
  Require(source.Line() == ListingSourceText(line), "ListingSourceText is what LoadSourceText loads");
  Require(address == -1 || (line[0] == '0' || line[0] == '1'), "only 0 or 1 starts an address");
  Require(address == -1 || address == HexToInt(std::string(line).c_str()),
          "an address is the line's leading hex digits");
  DecimalPrefix(line);

  // The first words of this line and of the line before, searched in this line.
  const std::string_view token = FirstTokenOf(line);
  CheckSearches(token, line);
  CheckSearches(FirstTokenOf(previousLine), line);
  CheckCase(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string_view previous;
  for (std::size_t start = 0; start <= bytes.size();) {
    const std::size_t lf = std::min(bytes.find('\n', start), bytes.size());
    const std::string_view line = bytes.substr(start, lf - start);
    CheckLine(line, previous);
    previous = line;
    start = lf + 1;
  }
  return 0;
}
