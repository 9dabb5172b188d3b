#include "tools/mpasmwin/listing_fields.h"

#include <algorithm>

#include "listing/line_layout.h"

namespace {

// Columns 23 to 27 (0-based 22 to 26) hold the line-number field.
constexpr std::size_t LineNumberStart = 22;
constexpr std::size_t ObjectCodeIndent = 7;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Address, object code and value are hexadecimal words; a report or a heading that happens to
// hold digits where the line number stands has other characters in front of them.
bool IsAddressAndCode(std::string_view front) {
  for (char c : front)
    if (c != ' ' && !IsHexDigit(c)) return false;
  return true;
}

}  // namespace

std::vector<ListingLine> SplitListingLines(std::string_view listing) {
  std::vector<ListingLine> lines;
  // Counted first: a listing of megabytes would otherwise be copied as the vector grows, and
  // each fresh page costs a fault.
  lines.reserve(static_cast<std::size_t>(std::count(listing.begin(), listing.end(), '\n')) + 1);
  while (!listing.empty()) {
    const std::size_t lf = listing.find('\n');
    const std::size_t length = lf == std::string_view::npos ? listing.size() : lf + 1;
    std::string_view text = listing.substr(0, lf == std::string_view::npos ? length : lf);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    lines.push_back({text, listing.substr(text.size(), length - text.size())});
    listing.remove_prefix(length);
  }
  return lines;
}

bool ParseListedSource(std::string_view line, ListedSource& source) {
  if (line.size() < SourceTextStart || !IsAddressAndCode(line.substr(0, LineNumberStart))) return false;
  const std::string_view field = line.substr(LineNumberStart);
  if (field.substr(0, SourceTextStart - LineNumberStart) == "    M ") {
    source = {true, 0, line.substr(SourceTextStart)};
    return true;
  }
  std::size_t digits = 0;
  std::size_t number = 0;
  while (digits < field.size() && IsDigit(field[digits])) number = number * 10 + static_cast<std::size_t>(field[digits++] - '0');
  if (digits < SourceTextStart - 1 - LineNumberStart || digits >= field.size() || field[digits] != ' ') return false;
  source = {false, number, field.substr(digits + 1)};
  return true;
}

bool IsFurtherObjectCode(std::string_view line) {
  if (line.size() <= ObjectCodeIndent || line.size() >= SourceTextStart) return false;
  if (line.substr(0, ObjectCodeIndent).find_first_not_of(' ') != std::string_view::npos) return false;
  bool anyDigit = false;
  for (char c : line.substr(ObjectCodeIndent)) {
    if (c != ' ' && !IsHexDigit(c)) return false;
    anyDigit = anyDigit || c != ' ';
  }
  return anyDigit;
}

bool StartsSymbolTable(std::string_view line) { return line.substr(0, 12) == "SYMBOL TABLE"; }
