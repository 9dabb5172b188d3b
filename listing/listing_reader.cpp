#include "listing/listing_reader.h"

#include "listing/listing_pass.h"
#include "listing/run.h"

bool ReadListing(Run& run) {
  if (!run.Gathered.programLines) ReadListingPass(run, ListingPassScope::SymbolsAndLines);
  const bool read = *run.Gathered.programLines;
  run.Gathered.programLines.reset();
  return read;
}
