#include "tools/mpasmwin/listing_layout.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "listing/line_layout.h"
#include "listing/scanner.h"
#include "listing/text_file.h"
#include "tools/mpasmwin/listing_fields.h"

namespace {

constexpr char FormFeed = '\f';

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

// gpasm's page heading: "gpasm-<version> ... <source> <date> <time> PAGE <n>". Every page
// but the first begins with a form feed; the first page's heading, and with paging off
// (N = 0) the heading in front of the symbol table, come without one.
bool IsPageHeading(std::string_view line) {
  if (!line.empty() && line[0] == FormFeed) line.remove_prefix(1);
  if (!StartsWith(line, "gpasm-")) return false;
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  std::size_t digits = 0;
  while (digits < line.size() && line[line.size() - 1 - digits] >= '0' && line[line.size() - 1 - digits] <= '9')
    ++digits;
  if (digits == 0) return false;
  line.remove_suffix(digits);
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  return line.size() >= 5 && line.substr(line.size() - 5) == " PAGE";
}

// A symbol line holds the name as its first word. The listing readers look the upper-cased
// labels of the program lines up in the table with an exact comparison, so with a
// case-insensitive assembly the names must be upper case as well.
void UpperCaseFirstWord(std::string& line) {
  for (char& c : line) {
    if (c == ' ' || c == '\t') break;
    c = UpperAscii(c);
  }
}

// A source line that reaches the listing width (132 unless LIST C= says otherwise) goes on in
// a line of 28 blanks, then more text, as often as needed.
bool AllBlanks(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// Only a source line with some text can have continuations.
bool IsSourceLine(std::string_view line) {
  ListedSource source;
  return ParseListedSource(line, source) && !source.text.empty();
}

// A continuation holds at least one character of source text behind its blanks, and no more
// than the listing width allows: it is no longer than the line it continues.
bool IsContinuation(std::string_view line, std::size_t width) {
  return line.size() > SourceTextStart && line.size() <= width && AllBlanks(line.substr(0, SourceTextStart));
}

// gpasm checks for the end of the page before it writes a continuation's blanks, so a new
// page's heading can stand between a line and its continuation: the heading, the title and
// subtitle lines, the column headings and an empty line. The number of lines of that block
// at `at`, 0 when there is none.
std::size_t HeadingBlockAt(const std::vector<ListingLine>& lines, std::size_t at) {
  constexpr std::size_t BlockLines = 6;
  if (at + BlockLines > lines.size() || !IsPageHeading(lines[at].text)) return 0;
  if (lines[at + 3].text != "LOC    OBJECT CODE    LINE  SOURCE TEXT") return 0;
  if (lines[at + 4].text != "  VALUE" || !lines[at + 5].text.empty()) return 0;
  return BlockLines;
}

// gpasm repeats the "SYMBOL TABLE" heading on every page after the first of the table,
// the pages of the memory map included; only the first "MEMORY USAGE MAP" ends the table.
enum class Section { Program, SymbolTable, MemoryMap };

void AppendArranged(std::string& out, const ListingLine& listingLine, Section& section, bool upperCaseSymbols) {
  std::string line(listingLine.text);
  if (IsPageHeading(line)) {
    if (line[0] != FormFeed) line.insert(line.begin(), FormFeed);
  } else if (section == Section::Program && StartsSymbolTable(line)) {
    section = Section::SymbolTable;
  } else if (section == Section::SymbolTable && StartsWith(line, "MEMORY USAGE MAP")) {
    section = Section::MemoryMap;
  } else if (section == Section::SymbolTable && upperCaseSymbols) {
    UpperCaseFirstWord(line);
  }
  out += line;
  out += listingLine.end;
}

// Appends the source line at `first` with all its continuations joined on, so that the
// readers find the whole source text from column 29 of one line; page heading blocks that
// stood between its parts follow it. Returns the index of the line after the last part.
std::size_t AppendJoined(std::string& out, const std::vector<ListingLine>& lines, std::size_t first,
                         Section& section, bool upperCaseSymbols) {
  const std::size_t width = lines[first].text.size();
  std::string joined(lines[first].text);
  std::vector<std::size_t> headingBlocks;
  std::size_t last = first;
  // Only a part that filled the whole width was cut short.
  while (lines[last].text.size() == width) {
    const std::size_t block = HeadingBlockAt(lines, last + 1);
    const std::size_t next = last + 1 + block;
    if (next >= lines.size() || !IsContinuation(lines[next].text, width)) break;
    if (block != 0) headingBlocks.push_back(last + 1);
    joined += lines[next].text.substr(SourceTextStart);
    last = next;
  }
  out += joined;
  out += lines[last].end;
  for (std::size_t start : headingBlocks)
    for (std::size_t i = start; i < start + HeadingBlockAt(lines, start); ++i)
      AppendArranged(out, lines[i], section, upperCaseSymbols);
  return last + 1;
}

}  // namespace

std::string ArrangeListing(std::string_view gpasmListing, bool upperCaseSymbols) {
  std::string out;
  out.reserve(gpasmListing.size() + 64);
  std::vector<ListingLine> lines = SplitListingLines(gpasmListing);
  // The two lines after a page heading hold the TITLE and SUBTITL texts: free text, which the
  // readers would take for a program line, and its text from column 29 for source, once it
  // is 28 characters long. The listing keeps them empty.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (IsPageHeading(lines[i].text))
      for (std::size_t k = i + 1; k < std::min(lines.size(), i + 3); ++k) lines[k].text = {};
  Section section = Section::Program;
  std::size_t i = 0;
  while (i < lines.size()) {
    if (section == Section::Program && IsSourceLine(lines[i].text)) {
      i = AppendJoined(out, lines, i, section, upperCaseSymbols);
    } else {
      AppendArranged(out, lines[i], section, upperCaseSymbols);
      ++i;
    }
  }
  return out;
}

std::string ListingPathFor(const std::string& base) {
  const std::string exact = base + ".LST";
  if (FileExists(exact)) return exact;
  const std::size_t slash = base.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : base.substr(0, slash));
  const std::string wanted = (slash == std::string::npos ? base : base.substr(slash + 1)) + ".LST";
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return exact;
  std::string found;
  while (const dirent* entry = ::readdir(dir)) {
    if (SameIgnoringCase(entry->d_name, wanted)) {
      found = base.substr(0, slash == std::string::npos ? 0 : slash + 1) + entry->d_name;
      if (FileExists(found)) break;
      found.clear();
    }
  }
  ::closedir(dir);
  return found.empty() ? exact : found;
}
