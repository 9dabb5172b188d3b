#pragma once
// The listing's symbol table: one "NAME,value" entry per symbol, after the empty entry 0, in
// listing order, and the lookup of a label's value.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/string_list.h"

struct Run;

// The entry's value when its name part equals `name` exactly, -1 otherwise.
std::int32_t MatchSymbolEntry(std::string_view entry, std::string_view name);

class SymbolTable {
 public:
  void Clear();
  void Add(std::string_view entry);
  const TStringList& Entries() const { return entries_; }
  std::size_t Count() const { return entries_.Count(); }

  // The value of the first entry that matches `name` with a value other than -1, or -1 (also
  // for an empty table). Names are compared whole, whatever their length. An index kept as
  // entries are added gives exactly the answer of trying every entry from entry 0 in turn.
  std::int32_t LookupSymbol(std::string_view name) const;
  // The same answer by trying every entry in turn, without the index.
  std::int32_t ScanEntries(std::string_view name) const;

 private:
  // An entry number plus one (0: empty) and the hash of its name, kept so that most probes
  // and every growth compare no text.
  struct Slot {
    std::uint32_t entry = 0;
    std::uint32_t hash = 0;
  };
  static std::uint32_t HashOf(std::string_view name);
  // The slot of `name` in the index: the one holding its entry, or the empty one where it goes.
  std::size_t SlotOf(std::string_view name, std::uint32_t hash) const;
  void GrowIndex();

  TStringList entries_;
  // An open-addressing hash table, at most half full: for each name, the first entry that a
  // scan would answer with. Eight bytes a slot, where a map of strings would take some sixty a
  // symbol.
  std::vector<Slot> index_;
  std::size_t indexed_ = 0;
};

// Reads the symbol table of the listing named by run.ListingFileName into run.SymbolList:
// true when the table was found, whatever number of symbols it held.
bool ReadSymbolTable(Run& run);
