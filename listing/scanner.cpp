#include "listing/scanner.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimControlEnd(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) < 33) text.remove_suffix(1);
  return text;
}

}  // namespace

std::uint32_t FindWordUpTo(std::string_view word, std::string_view line, std::uint32_t lastColumn) {
  // A run equals the word exactly where the word occurs with a blank or the line's end on
  // either side (the word itself holds no blank). Occurrences starting past lastColumn are
  // not looked for.
  if (word.empty() || lastColumn == 0) return 0;
  const std::string_view searched = line.substr(0, std::min<std::size_t>(line.size(), lastColumn - 1 + word.size()));
  for (std::size_t pos = searched.find(word); pos != std::string_view::npos; pos = searched.find(word, pos + 1)) {
    const std::size_t end = pos + word.size();
    if ((pos == 0 || line[pos - 1] == ' ') && (end == line.size() || line[end] == ' '))
      return static_cast<std::uint32_t>(pos + 1);
  }
  return 0;
}

std::uint32_t FindWord(std::string_view word, std::string_view line) {
  return FindWordUpTo(word, line, std::numeric_limits<std::uint32_t>::max());
}

std::uint32_t FindTextUpTo(std::string_view text, std::string_view line, std::uint32_t lastColumn) {
  if (lastColumn == 0) return 0;
  const std::size_t pos = line.substr(0, std::min<std::size_t>(line.size(), lastColumn - 1 + text.size())).find(text);
  return pos == std::string_view::npos ? 0 : static_cast<std::uint32_t>(pos + 1);
}

std::uint32_t FindText(std::string_view text, std::string_view line) {
  const std::size_t pos = line.find(text);
  return pos == std::string_view::npos ? 0 : static_cast<std::uint32_t>(pos + 1);
}

std::int32_t HexToInt(const char* text) {
  std::uint32_t value = 0;
  if (text == nullptr) return 0;
  for (; *text != '\0'; ++text) {
    char c = *text;
    std::uint32_t digit;
    if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
    else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
    else break;
    value = value * 16u + digit;
  }
  return static_cast<std::int32_t>(value);
}

std::uint32_t DecimalPrefix(std::string_view text) {
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10u + static_cast<std::uint32_t>(c - '0');
  }
  return value;
}

std::int32_t ParseListingLine(const char* line) {
  if (line == nullptr || (line[0] != '0' && line[0] != '1')) return -1;
  // The address field ends at the first blank, where HexToInt stops in any case.
  return HexToInt(line);
}

std::string_view ListingSourceText(std::string_view listingLine) {
  listingLine = TrimControlEnd(listingLine);
  if (listingLine.size() > LineBufferSize - 1) listingLine = listingLine.substr(0, LineBufferSize - 1);
  // A zero byte inside the line ends the text as the scanner sees it.
  listingLine = listingLine.substr(0, listingLine.find('\0'));
  if (listingLine.size() <= SourceTextStart) return {};
  return listingLine.substr(SourceTextStart);
}

std::string_view FirstTokenOf(std::string_view text) {
  // The line as a scanner would hold it: cut to its buffer, and ended by a zero byte.
  text = text.substr(0, std::min(text.size(), LineBufferSize - 1));
  text = text.substr(0, text.find('\0'));
  // Blanks to the end leave the scan on the last one, which is a token when it is a tab.
  std::size_t start = 0;
  while (start + 1 < text.size() && IsBlankOrTab(text[start])) ++start;
  std::size_t end = start;
  while (end < text.size() && text[end] != ' ' && text[end] != ',') ++end;
  return text.substr(start, std::min(end - start, TokenBufferSize - 1));
}

void UpperAsciiBytes(char* text, std::size_t size) {
  // Every listing line is upper-cased at least once: eight bytes at a time, a byte is a small
  // letter when its low seven bits lie in 'a'..'z' and its high bit is clear.
  constexpr std::uint64_t Ones = 0x0101010101010101u;
  constexpr std::uint64_t High = 0x8080808080808080u;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t bytes;
    std::memcpy(&bytes, text + i, 8);
    const std::uint64_t low7 = bytes & ~High;
    const std::uint64_t atLeastA = low7 + Ones * (0x80 - 'a');
    const std::uint64_t aboveZ = low7 + Ones * (0x80 - 'z' - 1);
    const std::uint64_t small = atLeastA & ~aboveZ & ~bytes & High;
    bytes ^= small >> 2;  // 0x80 >> 2 is the 0x20 between 'a' and 'A'
    std::memcpy(text + i, &bytes, 8);
  }
  for (; i < size; ++i) text[i] = UpperAscii(text[i]);
}

namespace {

// The bytes of a word that equal `c`, as the high bit of each.
constexpr std::uint64_t BytesEqual(std::uint64_t bytes, char c) {
  constexpr std::uint64_t Ones = 0x0101010101010101u;
  constexpr std::uint64_t High = 0x8080808080808080u;
  const std::uint64_t x = bytes ^ (Ones * static_cast<unsigned char>(c));
  return (x - Ones) & ~x & High;
}

// The first quote or semicolon of a line: most lines hold neither, or a comment with no quote
// before it. Every line is asked, eight bytes at a time.
std::size_t FirstQuoteOrComment(std::string_view text) {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t bytes;
    std::memcpy(&bytes, text.data() + i, 8);
    const std::uint64_t found = BytesEqual(bytes, ';') | BytesEqual(bytes, '\'') | BytesEqual(bytes, '"');
    // The lowest marked byte is the first (the borrow of the test marks only bytes above it).
    if (found != 0) return i + static_cast<std::size_t>(__builtin_ctzll(found)) / 8;
  }
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ';' || c == '\'' || c == '"') return i;
  }
  return text.size();
}

// From `from`, where a quote opens, walks a source line's code and tells for each character
// whether it stands in quoted text; returns where the comment begins (the line's end when
// there is none).
template <typename Visit>
std::size_t WalkQuotedCode(std::string_view text, std::size_t from, Visit visit) {
  char quote = '\0';
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != '\0') {
      visit(i, true);
      if (c == '\\' && i + 1 < text.size()) visit(++i, true);  // an escaped character, a quote too
      else if (c == quote) quote = '\0';
      continue;
    }
    if (c == ';') return i;
    if (c == '\'' || c == '"') quote = c;
    visit(i, quote != '\0');
  }
  return text.size();
}

}  // namespace

void UpperCodeInto(std::string_view text, std::string& upper) {
  upper.assign(text);
  std::size_t comment = FirstQuoteOrComment(text);
  UpperAsciiBytes(upper.data(), comment);
  if (comment < text.size() && text[comment] != ';')
    comment = WalkQuotedCode(text, comment, [&upper](std::size_t i, bool quoted) {
      if (!quoted) upper[i] = UpperAscii(upper[i]);
    });
  UpperAsciiBytes(upper.data() + comment, upper.size() - comment);
}

std::size_t CommentStart(std::string_view text) {
  std::size_t comment = FirstQuoteOrComment(text);
  if (comment < text.size() && text[comment] != ';') comment = WalkQuotedCode(text, comment, [](std::size_t, bool) {});
  return comment < text.size() ? comment : std::string_view::npos;
}

void Scanner::SetToken(const char* text, std::size_t length) {
  length = std::min(length, TokenBufferSize - 1);
  std::memcpy(TokenBuffer, text, length);
  TokenBuffer[length] = '\0';
}

char Scanner::SkipBlanks() {
  LineLength = static_cast<std::uint32_t>(std::strlen(LineBuffer));
  if (ScanPos >= LineLength) return '\0';
  // A line that ends in blanks leaves ScanPos on its last character, which is a blank.
  while (IsBlankOrTab(LineBuffer[ScanPos])) {
    if (ScanPos + 1 >= LineLength) return ' ';
    ++ScanPos;
  }
  return LineBuffer[ScanPos];
}

void Scanner::ReadToken() {
  TokenBuffer[0] = '\0';
  SkipBlanks();
  const std::uint32_t start = ScanPos;
  // A tab does not end a token; the delimiter itself is not consumed.
  while (ScanPos < LineLength && LineBuffer[ScanPos] != ' ' && LineBuffer[ScanPos] != ',') ++ScanPos;
  SetToken(LineBuffer + start, ScanPos - start);
}

void Scanner::ReadRestOfLine() {
  TokenBuffer[0] = '\0';
  SkipBlanks();
  if (ScanPos >= LineLength) return;
  SetToken(LineBuffer + ScanPos, LineLength - ScanPos);
  ScanPos = LineLength;
}

void Scanner::SetLineBuffer(std::string_view text) {
  if (text.size() > LineBufferSize - 1) text = text.substr(0, LineBufferSize - 1);
  std::memcpy(LineBuffer, text.data(), text.size());
  LineBuffer[text.size()] = '\0';
  LineLength = static_cast<std::uint32_t>(text.size());
}

std::int32_t Scanner::LoadListingLine(const TStringList& listingLines, std::uint32_t lineIndex) {
  SetLineBuffer(TrimControlEnd(listingLines.Get(lineIndex)));
  // A zero byte inside the line ends the text as the scanner sees it.
  LineLength = static_cast<std::uint32_t>(std::strlen(LineBuffer));
  return ParseListingLine(LineBuffer);
}

std::int32_t Scanner::LoadSourceText(const TStringList& listingLines, std::uint32_t lineIndex) {
  const std::int32_t address = LoadListingLine(listingLines, lineIndex);
  if (LineLength < SourceTextStart) {
    LineBuffer[0] = '\0';
    LineLength = 0;
    return address;
  }
  std::memmove(LineBuffer, LineBuffer + SourceTextStart, LineLength - SourceTextStart + 1);
  LineLength -= static_cast<std::uint32_t>(SourceTextStart);
  return address;
}

bool Scanner::FirstTokenIs(std::string_view text) {
  ScanPos = 0;
  ReadToken();
  return Token() == text;
}

std::string Scanner::TokenCutTo(std::size_t limit) const {
  const std::string_view token = Token();
  return std::string(token.substr(0, std::min(token.size(), limit)));
}
