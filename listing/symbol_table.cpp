#include "listing/symbol_table.h"

#include <string>

#include "listing/listing_pass.h"
#include "listing/run.h"
#include "listing/scanner.h"

namespace {

std::string_view NamePart(std::string_view entry) { return entry.substr(0, entry.find(',')); }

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
  if (!run.Gathered.symbols) ReadListingPass(run);
  const bool read = *run.Gathered.symbols;
  run.Gathered.symbols.reset();
  // The pass has said why a listing could not be read; a listing read whole without a table
  // is no assembler listing, or one cut short.
  if (!read && run.Gathered.programLines.value_or(false))
    run.Failure.Note(run.ListingFileName, "no symbol table: not an assembler listing, or cut short");
  return read;
}
