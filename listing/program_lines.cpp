#include "listing/program_lines.h"

#include <stdexcept>

#include "listing/scanner.h"

void ProgramLines::Add(std::string_view listingLine) {
  addresses_.push_back(ParseListingLine(listingLine));
  try {
    texts_.Add(ListingSourceText(listingLine));
  } catch (...) {
    addresses_.pop_back();  // the two lists stay in step
    throw;
  }
}

std::int32_t ProgramLines::Address(std::size_t index) const {
  if (index >= addresses_.size())
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  return addresses_[index];
}

std::vector<std::pair<std::int32_t, std::string>> ProgramLines::Items() const {
  std::vector<std::pair<std::int32_t, std::string>> items;
  for (std::size_t i = 0; i < Count(); ++i) items.emplace_back(addresses_[i], std::string(texts_.Get(i)));
  return items;
}
