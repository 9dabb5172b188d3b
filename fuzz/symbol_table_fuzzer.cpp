// The symbol-table reader and the lookup on a listing built from the fuzzer's bytes: every
// entry has the form NAME,VALUE, and the lookup through the index answers as trying every
// entry in turn does, for the table's own names and for every word of the listing.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "listing/run.h"
#include "listing/scanner.h"
#include "listing/symbol_table.h"

namespace {

using fuzz::Require;

bool IsDecimalWithoutLeadingZero(std::string_view value) {
  if (value.empty() || value.size() > 10 || (value.size() > 1 && value[0] == '0')) return false;
  for (char c : value)
    if (c < '0' || c > '9') return false;
  return value.size() < 10 || value <= "4294967295";
}

void CheckEntries(const SymbolTable& symbols) {
  Require(symbols.Count() >= 1 && symbols.Entries().Get(0).empty(), "entry 0 is the empty text");
  for (std::size_t i = 1; i < symbols.Count(); ++i) {
    const std::string_view entry = symbols.Entries().Get(i);
    const std::size_t comma = entry.find(',');
    Require(comma != std::string_view::npos, "an entry holds a comma");
    const std::string_view name = entry.substr(0, comma);
    Require(name.find(' ') == std::string_view::npos, "a name holds no blank");
    Require(name.empty() || (static_cast<unsigned char>(name.front()) > 32 && static_cast<unsigned char>(name.back()) > 32),
            "a name is trimmed");
    Require(IsDecimalWithoutLeadingZero(entry.substr(comma + 1)), "a value is unsigned decimal");
    // The name, and names that share all but its last character with it.
    Require(symbols.LookupSymbol(name) == symbols.ScanEntries(name), "the index answers as the scan does");
    const std::string_view shorter = name.substr(0, name.empty() ? 0 : name.size() - 1);
    Require(symbols.LookupSymbol(shorter) == symbols.ScanEntries(shorter), "the index answers as the scan does");
    const std::string longer = std::string(name) + "X";
    Require(symbols.LookupSymbol(longer) == symbols.ScanEntries(longer), "the index answers as the scan does");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::FuzzFolder& folder = fuzz::FuzzFolder::Get();
  folder.WriteListing(data, size);
  Run run = folder.MakeRun(1);
  const bool found = ReadSymbolTable(run);
  Require(found || run.SymbolList.Count() == 1, "a listing without a table leaves entry 0 alone");
  CheckEntries(run.SymbolList);
  // The first words of the listing, looked up as the passes look up labels.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (std::size_t start = 0, words = 0; start < bytes.size() && words < 64; ++words) {
    const std::size_t end = std::min(bytes.find_first_of(" ,\n", start), bytes.size());
    const std::string_view word = bytes.substr(start, end - start);
    Require(run.SymbolList.LookupSymbol(word) == run.SymbolList.ScanEntries(word), "the index answers as the scan does");
    start = end + 1;
  }
  Require(run.SymbolList.LookupSymbol("") == 0, "the empty name finds entry 0");
  // Read again, the table is the same, not doubled.
  const std::vector<std::string> first = run.SymbolList.Entries().Items();
  run.Gathered = {};
  ReadSymbolTable(run);
  Require(run.SymbolList.Entries().Items() == first, "reading the table twice gives the same table");
  return 0;
}
