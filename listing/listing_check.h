#pragma once
// The first stage's guard: a listing is refused before anything is written when it records a
// failed assembly (assembly_errors.h), or when it is one this program cannot read right. Read
// like any other, either would put text that is no program into the source.
#include <string_view>

struct Run;

// The cause a run names when `line`, a line of a listing's program part, shows a listing this
// program cannot read right; empty when it shows nothing of the kind:
// - gpasm's page heading at column 1: gpasm wrote the listing itself. Its headings carry the
//   date far enough out to be read as source text, and it lists included files and macros,
//   which MpasmWin leaves out. MpasmWin puts a form feed before every heading.
// - a four-digit address: the program is for a PIC with 12- or 14-bit words, whose addresses
//   count words where the PIC18's count bytes, and whose instructions are not the PIC18's.
std::string_view ForeignListingCause(std::string_view line);

// True when the listing named by run.ListingFileName can be read and records no error.
// Otherwise false, with a failure naming the listing and why.
bool CheckListing(Run& run);
