#include "listing/program_lines.h"

#include <stdexcept>

#include "listing/scanner.h"

char* ProgramLines::Keep(std::int32_t address, std::string_view text) {
  addresses_.push_back(address);
  try {
    return texts_.Append(text);
  } catch (...) {
    addresses_.pop_back();  // the two lists stay in step
    throw;
  }
}

void ProgramLines::Add(std::string_view listingLine) {
  Keep(ParseListingLine(listingLine), ListingSourceText(listingLine));
}

void ProgramLines::AddUpperCased(std::string_view listingLine) {
  const std::string_view text = ListingSourceText(listingLine);
  UpperCodeInPlace(Keep(ParseListingLine(listingLine), text), text.size());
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
