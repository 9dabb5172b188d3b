#pragma once
// The scanner every reader and pass uses on its current line: a fixed line buffer, a scan
// position and the last token read. Each reader or pass owns one. It reports no errors: at
// the end of a line it yields empty tokens, the zero character or -1.
#include <cstdint>
#include <string>
#include <string_view>

#include "listing/line_layout.h"
#include "listing/program_lines.h"

// 1-based column of the first blank-separated run of `line` equal to `word`, 0 when none.
// Only the blank (code 32) separates; tabs and commas belong to the run they stand in.
std::uint32_t FindWord(std::string_view word, std::string_view line);

// Column (1-based) at which `text` first occurs in `line` as a plain substring, 0 when absent.
std::uint32_t FindText(std::string_view text, std::string_view line);

// FindWord's and FindText's answers when they are at most `lastColumn`, 0 otherwise. The
// readers test most words at one column near the start of the line; these look no further.
std::uint32_t FindWordUpTo(std::string_view word, std::string_view line, std::uint32_t lastColumn);
std::uint32_t FindTextUpTo(std::string_view text, std::string_view line, std::uint32_t lastColumn);
inline bool FindWordIs(std::string_view word, std::string_view line, std::uint32_t column) {
  // Most lines do not hold the word at that column at all, which one comparison tells.
  const std::size_t at = column - 1;
  if (column == 0 || line.size() < at + word.size() || line.compare(at, word.size(), word) != 0) return false;
  return FindWordUpTo(word, line, column) == column;
}
inline bool FindTextIs(std::string_view text, std::string_view line, std::uint32_t column) {
  const std::size_t at = column - 1;
  if (column == 0 || line.size() < at + text.size() || line.compare(at, text.size(), text) != 0) return false;
  return FindTextUpTo(text, line, column) == column;
}

// Hexadecimal digits from the start, up to the first other character; 32-bit arithmetic.
std::int32_t HexToInt(const char* text);
// Decimal digits from the start, up to the first other character; the value wraps modulo
// 2^32, as the assembler's does.
std::uint32_t DecimalPrefix(std::string_view text);

// Address field of a listing line (from column 1 when it begins with 0 or 1), -1 otherwise.
std::int32_t ParseListingLine(std::string_view line);

// The source text of a listing line, as the program lines keep it and LoadSourceText loads it:
// column 29 onward, trailing blanks and control characters removed, ended at a zero byte.
std::string_view ListingSourceText(std::string_view listingLine);

// The first token of a text as a scanner holding it reads it with ReadToken from its start.
std::string_view FirstTokenOf(std::string_view text);

// ASCII-only upper- and lower-casing: bytes of 128 and above stay as they are.
inline char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// Whether `text` begins with `upperPrefix` (upper case) in any letter case.
inline bool StartsWithUpperCased(std::string_view text, std::string_view upperPrefix) {
  if (text.size() < upperPrefix.size()) return false;
  for (std::size_t i = 0; i < upperPrefix.size(); ++i)
    if (UpperAscii(text[i]) != upperPrefix[i]) return false;
  return true;
}
// Whether `text` is `upperWord` (upper case) in any letter case.
inline bool EqualsUpperCased(std::string_view text, std::string_view upperWord) {
  return text.size() == upperWord.size() && StartsWithUpperCased(text, upperWord);
}
// Upper-cases `size` bytes at `text` in place, eight at a time.
void UpperAsciiBytes(char* text, std::size_t size);
inline void UpperAsciiInPlace(std::string& text) { UpperAsciiBytes(text.data(), text.size()); }
// `text` upper-cased into `upper`, whose room is reused from line to line.
inline void UpperAsciiInto(std::string_view text, std::string& upper) {
  upper.assign(text);
  UpperAsciiInPlace(upper);
}
// A source line upper-cased as the optimiser writes it: all but quoted text ahead of the
// comment. The assembler reads names and mnemonics without regard to case, but takes a
// character ('a'), a string ("Hello") or a file name as it is written.
void UpperCodeInto(std::string_view text, std::string& upper);
// The same, in place.
void UpperCodeInPlace(char* text, std::size_t size);
// A listing line upper-cased as the reader keeps it: the assembler's columns 1 to 28 whole,
// the source text from column 29 as a source line. Its quotes and its comment are its own: a
// quote or a semicolon among the assembler's columns does not reach into the program's text.
void UpperListingLineInPlace(char* text, std::size_t size);
// Where a source line's comment begins: its first ';' outside quoted text; npos when none.
std::size_t CommentStart(std::string_view text);

class Scanner {
 public:
  // The current line, zero-terminated: at most 499 characters.
  char LineBuffer[LineBufferSize] = {};
  std::uint32_t LineLength = 0;
  // 0-based index of the next character of LineBuffer to examine.
  std::uint32_t ScanPos = 0;
  // The last token read, zero-terminated: at most 251 characters.
  char TokenBuffer[TokenBufferSize] = {};

  char SkipBlanks();
  void ReadToken();
  void ReadRestOfLine();

  // Puts `text` into LineBuffer (cut to 499 characters) and sets LineLength, which ends at a
  // zero byte in the text; ScanPos stays.
  void SetLineBuffer(std::string_view text);
  // Loads the source text of line `lineIndex` of `listingLines` and returns the line's
  // address, -1 when it has none. An index outside the list throws.
  std::int32_t LoadSourceText(const ProgramLines& listingLines, std::uint32_t lineIndex);

  std::string_view Line() const { return std::string_view(LineBuffer, LineLength); }
  std::string_view Token() const { return TokenBuffer; }
  // Reads the line's first token from its start and tells whether it is `text`.
  bool FirstTokenIs(std::string_view text);

 private:
  void SetToken(const char* text, std::size_t length);
};
