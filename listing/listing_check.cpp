#include "listing/listing_check.h"

#include <string>

#include "listing/listing_pass.h"
#include "listing/run.h"

namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// "0004   3005           00006     MOVLW 5": four digits and three blanks, where a PIC18 line has
// six digits ("000008 0E05"). The memory usage map's rows ("0000 : XXXX") differ at the colon.
bool HasFourDigitAddress(std::string_view line) {
  if (line.size() < 7 || line.substr(4, 3) != "   ") return false;
  for (std::size_t i = 0; i < 4; ++i)
    if (!IsHexDigit(line[i])) return false;
  return true;
}

}  // namespace

std::string_view ForeignListingCause(std::string_view line) {
  if (line.substr(0, 6) == "gpasm-")
    return "the listing was written by gpasm, not MpasmWin: assemble with MpasmWin /e+ /l+ /x- /w2 /c- /m+ /q";
  if (HasFourDigitAddress(line))
    return "a listing of a program with four-digit addresses (PIC10, PIC12, PIC16): only PIC18 programs can be "
           "optimised";
  return {};
}

bool CheckListing(Run& run) {
  // The first stage's one pass over the listing: the readers after this take their parts.
  ReadListingPass(run, ListingPassScope::WithChecksAndCodeSize);
  const ListingGathered& gathered = run.Gathered;
  if (!gathered.opened) return false;
  if (!gathered.foreignListingCause.empty()) {
    run.Failure.Note(run.ListingFileName, gathered.foreignListingCause);
    return false;
  }
  if (gathered.firstErrorLine.empty()) return true;
  run.Failure.Note(run.ListingFileName, "the assembly failed: " + gathered.firstErrorLine);
  return false;
}
