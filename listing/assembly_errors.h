#pragma once
// A listing of an assembly that failed holds error lines where code should be; read like any
// other, their text would be written into the source as code and the source would be lost.

#include <string_view>

struct Run;

// Whether a listing line records an assembly error: its first word, upper-cased, begins with
// "ERROR[", or it is the summary line "Errors : N" (any blanks around the colon) with N > 0.
bool RecordsAssemblyError(std::string_view line);

// The first stage's guard: true when the listing named by run.ListingFileName records no
// error. Otherwise false, with a failure naming the listing and the first such line.
bool CheckAssemblyErrors(Run& run);
