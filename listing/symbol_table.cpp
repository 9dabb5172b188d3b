#include "listing/symbol_table.h"

#include <string>

#include "listing/run.h"
#include "listing/scanner.h"
#include "listing/text_file.h"

namespace {

// The symbol table starts at a line the assembler begins with "SYMBOL" in upper case and
// ends at its memory usage map; the heading of the table follows its first line.
constexpr std::string_view SectionStart = "SYMBOL";
constexpr std::string_view SectionEnd = "MEMORY USAGE MAP";

std::uint32_t DecimalPrefix(std::string_view text) {
  std::uint32_t value = 0;  // unsigned, so that a value past 32 bits wraps as the assembler's does
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10u + static_cast<std::uint32_t>(c - '0');
  }
  return value;
}

bool BeginsWith(std::string_view line, std::string_view start) { return line.substr(0, start.size()) == start; }

// The table's end is recognised in any letter case, its start only in upper case.
bool IsSectionEnd(std::string_view line) {
  if (line.size() < SectionEnd.size()) return false;
  for (std::size_t i = 0; i < SectionEnd.size(); ++i)
    if (UpperAscii(line[i]) != SectionEnd[i]) return false;
  return true;
}

// The assembler writes a value in hexadecimal with leading zeros ("00000F80") and in decimal
// otherwise; a second word that begins with neither a digit nor "00" is a repeated heading.
bool ReadSymbolValue(const char* text, std::uint32_t& value) {
  if (text[0] == '0' && text[1] == '0') {
    value = static_cast<std::uint32_t>(HexToInt(text));
    return true;
  }
  if (text[0] >= '0' && text[0] <= '9') {
    value = DecimalPrefix(text);
    return true;
  }
  return false;
}

bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

// A form feed before a name (a page break inside the table) is not part of the name.
std::string_view TrimName(std::string_view name) {
  while (!name.empty() && IsTrimmed(name.front())) name.remove_prefix(1);
  while (!name.empty() && IsTrimmed(name.back())) name.remove_suffix(1);
  return name;
}

std::string_view NamePart(std::string_view entry) { return entry.substr(0, entry.find(',')); }

// Turns a table line into an entry, when it holds a name and a value.
void AddSymbolEntry(Scanner& scanner, std::string_view line, SymbolTable& symbols) {
  scanner.SetLineBuffer(line);
  scanner.ScanPos = 0;
  scanner.ReadToken();
  if (scanner.TokenBuffer[0] == '\0') return;
  const std::string name(scanner.TokenBuffer);
  scanner.SkipBlanks();
  scanner.ReadToken();
  if (scanner.TokenBuffer[0] == '\0') return;
  std::uint32_t value;
  if (!ReadSymbolValue(scanner.TokenBuffer, value)) return;
  std::string entry(TrimName(name));
  entry += ',';
  entry += std::to_string(value);
  symbols.Add(entry);
}

bool ReadSymbolEntries(Run& run) {
  run.SymbolList.Clear();
  run.SymbolList.Add("");
  ListingFileReader reader;
  if (!reader.Open(run.ListingFileName)) {
    run.Failure.Note(run.ListingFileName, "cannot open", reader.ErrorNumber());
    return false;
  }
  std::string line;
  // The program's lines go by unscanned; the text of the read that meets the end of the
  // file is not looked at.
  bool found = false;
  while (!found && reader.ReadLine(line)) found = BeginsWith(line, SectionStart);
  if (!found) {
    if (reader.Failed()) run.Failure.Note(run.ListingFileName, "cannot read", reader.ErrorNumber());
    else run.Failure.Note(run.ListingFileName, "no symbol table: not an assembler listing, or cut short");
    return false;
  }
  Scanner scanner;
  reader.ReadLine(line);  // the table's column heading
  while (reader.ReadLine(line)) {
    if (IsSectionEnd(line)) break;
    AddSymbolEntry(scanner, line, run.SymbolList);
  }
  // A read error is a failure; the end of the file inside the table is not.
  if (reader.Failed()) run.Failure.Note(run.ListingFileName, "cannot read", reader.ErrorNumber());
  return !reader.Failed();
}

}  // namespace

std::int32_t MatchSymbolEntry(std::string_view entry, std::string_view name) {
  const std::size_t comma = entry.find(',');
  if (entry.substr(0, comma) != name) return -1;
  if (comma == std::string_view::npos) return 0;
  std::string_view value = entry.substr(comma + 1);
  value = value.substr(0, value.find(','));
  return static_cast<std::int32_t>(DecimalPrefix(value));
}

void SymbolTable::Clear() {
  entries_.Clear();
  index_.clear();
}

void SymbolTable::Add(std::string_view entry) {
  entries_.Add(entry);
  // A scan stops at the first entry of a name whose value is not -1, so later duplicates and
  // entries reading -1 never become the answer.
  const std::string_view name = NamePart(entry);
  const std::int32_t value = MatchSymbolEntry(entry, name);
  if (value != -1 && index_.find(name) == index_.end()) index_.emplace(std::string(name), value);
}

std::int32_t SymbolTable::LookupSymbol(std::string_view name) const {
  if (entries_.Count() == 0) return -1;
  const auto found = index_.find(name);
  return found == index_.end() ? -1 : found->second;
}

std::int32_t SymbolTable::ScanEntries(std::string_view name) const {
  std::int32_t result = -1;
  for (std::string_view entry : entries_) {
    result = MatchSymbolEntry(entry, name);
    if (result != -1) break;
  }
  return result;
}

bool ReadSymbolTable(Run& run) {
  try {
    return ReadSymbolEntries(run);
  } catch (...) {
    run.Failure.NoteCurrentException(run.ListingFileName);
    return false;
  }
}
