/*
 * Keeps the listing's "NAME,value" entries in order and, beside them, an open-addressing index
 * from each name's hash to the entry a front-to-back scan would answer with, so a lookup costs a
 * few probes instead of a pass over every entry. Add appends the entry and updates the index at
 * once, LookupSymbol probes the index and reads the value back from the stored entry, and
 * ScanEntries gives the same answer without the index. ReadSymbolTable fills the run's table
 * through the listing pass.
 */
#include "listing/symbol_table.h"

#include <algorithm>
#include <string>

#include "listing/listing_pass.h"
#include "listing/run.h"
#include "listing/scanner.h"

namespace {

std::string_view NamePart(std::string_view entry) { return entry.substr(0, entry.find(',')); }

}  // namespace

// The value is the text after the first comma up to any second one, so "A,5,7" gives 5. Its
// decimal prefix is cast to 32 bits, so "4294967295" comes back as -1 and such an entry counts as
// no match.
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

std::uint32_t SymbolTable::HashOf(std::string_view name) {
  std::uint32_t hash = 2166136261u;  // FNV-1a: names are short
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

// Masking with size minus one needs a power-of-two size, which GrowIndex keeps (64, then
// doubling). The loop always ends because the index is never more than half full. The stored hash
// is compared before any text.
std::size_t SymbolTable::SlotOf(std::string_view name, std::uint32_t hash) const {
  const std::size_t mask = index_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const Slot& probed = index_[slot];
    if (probed.entry == 0 || (probed.hash == hash && NamePart(entries_.Get(probed.entry - 1)) == name)) return slot;
  }
}

// Reinserting uses the stored hashes, so growing reads no entry text.
void SymbolTable::GrowIndex() {
  std::vector<Slot> old(std::max<std::size_t>(64, index_.size() * 2));
  old.swap(index_);
  const std::size_t mask = index_.size() - 1;
  for (const Slot& moved : old) {
    if (moved.entry == 0) continue;
    std::size_t slot = moved.hash & mask;
    while (index_[slot].entry != 0) slot = (slot + 1) & mask;
    index_[slot] = moved;
  }
}

void SymbolTable::Add(std::string_view entry) {
  entries_.Add(entry);
  // A scan stops at the first entry of a name whose value is not -1, so later duplicates and
  // entries reading -1 never become the answer.
  const std::string_view name = NamePart(entry);
  if (MatchSymbolEntry(entry, name) == -1) return;
  // Growing happens before the insert. The first Add grows 0 to 64 slots, and the 33rd indexed
  // name (2*33 = 66 > 64) grows the index to 128.
  if (2 * (indexed_ + 1) > index_.size()) GrowIndex();
  const std::uint32_t hash = HashOf(name);
  Slot& slot = index_[SlotOf(name, hash)];
  // The name is already indexed, so the earlier entry stays the answer.
  if (slot.entry != 0) return;
  // After the append, Count() equals the new entry's number plus one, which is the slot's
  // encoding.
  slot = {static_cast<std::uint32_t>(entries_.Count()), hash};
  ++indexed_;
}

std::int32_t SymbolTable::LookupSymbol(std::string_view name) const {
  if (index_.empty()) return -1;
  const std::uint32_t entry = index_[SlotOf(name, HashOf(name))].entry;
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

// Resetting the gathered flag makes the next call run the listing pass again rather than reuse
// this answer.
bool ReadSymbolTable(Run& run) {
  if (!run.Gathered.symbols) ReadListingPass(run, ListingPassScope::SymbolsAndLines);
  const bool read = *run.Gathered.symbols;
  run.Gathered.symbols.reset();
  // The pass has said why a listing could not be read; a listing read whole without a table
  // is no assembler listing, or one cut short.
  if (!read && run.Gathered.programLines.value_or(false))
    run.Failure.Note(run.ListingFileName,
                     "no symbol table: not an assembler listing, cut short, or made with LIST ST=OFF");
  return read;
}
