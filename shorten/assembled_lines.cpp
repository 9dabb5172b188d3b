#include "shorten/assembled_lines.h"

#include "listing/line_layout.h"

namespace {

// The listing's columns (from 1): the address, the object code (up to three words), the line
// number; the source text from SourceColumn.
constexpr std::size_t AddressDigits = 6;
constexpr std::size_t CodeColumn = 8;
constexpr std::size_t CodeColumns = 14;
constexpr std::size_t NumberColumn = 23;
constexpr std::size_t NumberDigits = 5;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The value of `text` read as hexadecimal digits, -1 when any other character stands in it.
long HexValue(std::string_view text) {
  if (text.empty()) return -1;
  long value = 0;
  for (const char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

bool Blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// Appends the words of the object code columns; false when they hold anything else.
bool ReadWords(std::string_view columns, std::vector<std::uint16_t>& words) {
  const std::size_t before = words.size();
  std::size_t at = 0;
  while (at < columns.size()) {
    if (columns[at] == ' ') {
      ++at;
      continue;
    }
    const long word = HexValue(columns.substr(at, 4));
    if (word < 0 || (at + 4 < columns.size() && columns[at + 4] != ' ')) {
      words.resize(before);
      return false;
    }
    words.push_back(static_cast<std::uint16_t>(word));
    at += 4;
  }
  return true;
}

}  // namespace

AssembledLines::AssembledLines(std::string_view listing) {
  Listed* last = nullptr;  // the numbered line a continuation of data belongs to
  while (!listing.empty()) {
    const std::size_t lf = listing.find('\n');
    std::string_view line = listing.substr(0, lf);
    listing.remove_prefix(lf == std::string_view::npos ? listing.size() : lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() < NumberColumn - 1 || line[AddressDigits] != ' ') continue;
    if (line[0] == 'S' && line.rfind("SYMBOL TABLE", 0) == 0) break;
    const std::string_view address = line.substr(0, AddressDigits);
    const std::string_view number = line.substr(NumberColumn - 1, std::min(NumberDigits, line.size() - (NumberColumn - 1)));
    if (!Blank(address) && HexValue(address) < 0) continue;
    const std::size_t first = words_.size();
    if (!ReadWords(line.substr(CodeColumn - 1, CodeColumns), words_)) continue;
    if (Blank(number)) {
      // Data that runs on past a line's three words continues on lines of their own.
      if (last != nullptr && Blank(address) && last->first + last->count == first)
        last->count += static_cast<std::uint32_t>(words_.size() - first);
      else
        words_.resize(first);
      continue;
    }
    long n = 0;
    for (const char c : number) {
      if (c < '0' || c > '9') {
        n = 0;
        break;
      }
      n = n * 10 + (c - '0');
    }
    if (n <= 0) {
      words_.resize(first);
      continue;
    }
    if (static_cast<std::size_t>(n) >= lines_.size()) lines_.resize(static_cast<std::size_t>(n) + 1);
    last = &lines_[static_cast<std::size_t>(n)];
    last->address = Blank(address) ? -1 : static_cast<std::int32_t>(HexValue(address));
    last->first = static_cast<std::uint32_t>(first);
    last->count = static_cast<std::uint32_t>(words_.size() - first);
  }
}

AssembledLine AssembledLines::Line(std::size_t number) const {
  if (number >= lines_.size()) return AssembledLine{};
  const Listed& listed = lines_[number];
  return AssembledLine{listed.address, std::span<const std::uint16_t>(words_.data() + listed.first, listed.count)};
}
