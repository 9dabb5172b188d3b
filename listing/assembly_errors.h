#pragma once
// A listing of an assembly that failed holds error lines where code should be; read like any
// other, their text would be written into the source as code. The first stage's guard
// (listing_check.h) refuses such a listing.

#include <string_view>

// Whether a listing line records an assembly error: its first word, upper-cased, begins with
// "ERROR[", or it is the summary line "Errors : N" (any blanks around the colon) with N > 0.
bool RecordsAssemblyError(std::string_view line);
