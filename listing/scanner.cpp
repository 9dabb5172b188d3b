#include "listing/scanner.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "listing/byte_block.h"

namespace {

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimControlEnd(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) < 33) text.remove_suffix(1);
  return text;
}

// Hexadecimal digits from the start of `text`, up to the first other character.
std::int32_t HexPrefix(std::string_view text) {
  std::uint32_t value = 0;
  for (const char c : text) {
    std::uint32_t digit;
    if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
    else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
    else break;
    value = value * 16u + digit;
  }
  return static_cast<std::int32_t>(value);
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

std::int32_t HexToInt(const char* text) { return text == nullptr ? 0 : HexPrefix(text); }

std::uint32_t DecimalPrefix(std::string_view text) {
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10u + static_cast<std::uint32_t>(c - '0');
  }
  return value;
}

std::int32_t ParseListingLine(std::string_view line) {
  if (line.empty() || (line[0] != '0' && line[0] != '1')) return -1;
  // The address field ends at the first blank, where the digits end in any case.
  return HexPrefix(line);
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
  std::size_t start = 0;
  while (start < text.size() && IsBlankOrTab(text[start])) ++start;
  if (start == text.size() || text[start] == '\0') {
    // Blanks to the end leave the scan on the last one, which is a token when it is a tab.
    if (start == 0 || text[start - 1] != '\t') return {};
    return text.substr(start - 1, 1);
  }
  std::size_t end = start;
  while (end < text.size() && text[end] != ' ' && text[end] != ',' && text[end] != '\0') ++end;
  return text.substr(start, std::min(end - start, TokenBufferSize - 1));
}

namespace {

Block UpperBlock(Block block) {
  const Block small = Lanes((block >= 'a') & (block <= 'z'));
  return block - (small & 0x20);
}

// The place of the first lane holding a quote or a semicolon, or BlockSize when none does.
std::size_t FirstQuoteOrCommentLane(Block block) {
  const LaneHalves found = Halves(Lanes((block == ';') | (block == '\'') | (block == '"')));
  if (found.low != 0) return static_cast<std::size_t>(__builtin_ctzll(found.low)) / 8;
  if (found.high != 0) return 8 + static_cast<std::size_t>(__builtin_ctzll(found.high)) / 8;
  return BlockSize;
}

// The first quote or semicolon of a line: most lines hold neither, or a comment with no quote
// before it.
std::size_t FirstQuoteOrComment(std::string_view text) {
  std::size_t i = 0;
  for (; i + BlockSize <= text.size(); i += BlockSize) {
    const std::size_t lane = FirstQuoteOrCommentLane(LoadBlock(text.data() + i));
    if (lane != BlockSize) return i + lane;
  }
  if (i < text.size()) {
    char tail[BlockSize] = {};  // zero bytes are neither quote nor semicolon
    std::memcpy(tail, text.data() + i, text.size() - i);
    return std::min(text.size(), i + FirstQuoteOrCommentLane(LoadBlock(tail)));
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

void UpperAsciiBytes(char* text, std::size_t size) {
  if (size < BlockSize) {
    char block[BlockSize] = {};
    std::memcpy(block, text, size);
    StoreBlock(block, UpperBlock(LoadBlock(block)));
    std::memcpy(text, block, size);
    return;
  }
  std::size_t i = 0;
  for (; i + BlockSize <= size; i += BlockSize) StoreBlock(text + i, UpperBlock(LoadBlock(text + i)));
  // The last block overlaps the one before: upper-casing twice changes nothing.
  if (i < size) StoreBlock(text + size - BlockSize, UpperBlock(LoadBlock(text + size - BlockSize)));
}

void UpperCodeInPlace(char* text, std::size_t size) {
  const std::string_view line(text, size);
  const std::size_t first = FirstQuoteOrComment(line);
  if (first == size || text[first] == ';') {
    UpperAsciiBytes(text, size);  // a comment is upper-cased too
    return;
  }
  UpperAsciiBytes(text, first);
  const std::size_t comment = WalkQuotedCode(line, first, [text](std::size_t at, bool quoted) {
    if (!quoted) text[at] = UpperAscii(text[at]);
  });
  UpperAsciiBytes(text + comment, size - comment);
}

void UpperListingLineInPlace(char* text, std::size_t size) {
  const std::size_t prefix = std::min(size, SourceTextStart);
  UpperAsciiBytes(text, prefix);
  UpperCodeInPlace(text + prefix, size - prefix);
}

void UpperCodeInto(std::string_view text, std::string& upper) {
  upper.assign(text);
  UpperCodeInPlace(upper.data(), upper.size());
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
  // A zero byte inside the text ends the line as the scanner sees it.
  LineLength = static_cast<std::uint32_t>(std::min(text.find('\0'), text.size()));
}

std::int32_t Scanner::LoadSourceText(const ProgramLines& listingLines, std::uint32_t lineIndex) {
  SetLineBuffer(listingLines.SourceText(lineIndex));
  return listingLines.Address(lineIndex);
}

bool Scanner::FirstTokenIs(std::string_view text) {
  ScanPos = 0;
  ReadToken();
  return Token() == text;
}
