#include "listing/symbol_table.h"

#include <algorithm>
#include <functional>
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
  indexed_ = 0;
}

std::size_t SymbolTable::SlotOf(std::string_view name) const {
  const std::size_t mask = index_.size() - 1;
  for (std::size_t slot = std::hash<std::string_view>{}(name) & mask;; slot = (slot + 1) & mask)
    if (index_[slot] == 0 || NamePart(entries_.Get(index_[slot] - 1)) == name) return slot;
}

void SymbolTable::GrowIndex() {
  std::vector<std::uint32_t> old(std::max<std::size_t>(16, index_.size() * 2), 0);
  old.swap(index_);
  for (const std::uint32_t entry : old)
    if (entry != 0) index_[SlotOf(NamePart(entries_.Get(entry - 1)))] = entry;
}

void SymbolTable::Add(std::string_view entry) {
  entries_.Add(entry);
  // A scan stops at the first entry of a name whose value is not -1, so later duplicates and
  // entries reading -1 never become the answer.
  const std::string_view name = NamePart(entry);
  if (MatchSymbolEntry(entry, name) == -1) return;
  if (2 * (indexed_ + 1) > index_.size()) GrowIndex();
  const std::size_t slot = SlotOf(name);
  if (index_[slot] != 0) return;
  index_[slot] = static_cast<std::uint32_t>(entries_.Count());
  ++indexed_;
}

std::int32_t SymbolTable::LookupSymbol(std::string_view name) const {
  if (index_.empty()) return -1;
  const std::uint32_t entry = index_[SlotOf(name)];
  return entry == 0 ? -1 : MatchSymbolEntry(entries_.Get(entry - 1), name);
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
