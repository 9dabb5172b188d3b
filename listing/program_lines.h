#pragma once
// The program lines of a listing as the passes read them: for each kept line its address and
// its source text. The assembler's other columns (object code, line number) are read by no
// pass, so they are not kept: a listing's lines take less than half their room this way.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/string_list.h"

class ProgramLines {
 public:
  void Clear() {
    texts_.Clear();
    addresses_.clear();
  }
  // Room for `lines` lines of `chars` characters in all.
  void Reserve(std::size_t lines, std::size_t chars) {
    texts_.Reserve(lines, chars);
    addresses_.reserve(lines);
  }
  // Keeps what the passes read of a listing line: its address (ParseListingLine) and its
  // source text (ListingSourceText).
  void Add(std::string_view listingLine);
  // As Add, with the source text upper-cased as the reader keeps it (UpperCodeInPlace).
  void AddUpperCased(std::string_view listingLine);
  std::size_t Count() const { return addresses_.size(); }
  // The line's address, -1 when it has none. An index outside the list throws.
  std::int32_t Address(std::size_t index) const;
  // The line's source text, followed in memory by a zero byte. An index outside the list throws.
  std::string_view SourceText(std::size_t index) const { return texts_.Get(index); }
  // A copy of all lines, for comparisons in tests.
  std::vector<std::pair<std::int32_t, std::string>> Items() const;

 private:
  // Keeps a line's parts and gives the stored copy of its text, to be changed in place.
  char* Keep(std::int32_t address, std::string_view text);
  TStringList texts_;
  std::vector<std::int32_t> addresses_;
};
