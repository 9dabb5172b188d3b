#pragma once
// The parts of a gpasm listing line that MpasmWin reads: which lines list a source line, its
// line number and text, and the further object-code lines that follow a data directive.
#include <cstddef>
#include <string_view>
#include <vector>

// A listing line without its line end, and the line end as it was (LF, CR LF, or nothing at
// the end of the text).
struct ListingLine {
  std::string_view text;
  std::string_view end;
};

std::vector<ListingLine> SplitListingLines(std::string_view listing);

// A source line as gpasm lists it: address, object code or value in columns 1 to 22, the line
// number in the file it was read from ("%05d", wider above 99999) or "    M" for a line of a
// macro's expansion, a blank, and the source text with its tabs expanded to blanks.
struct ListedSource {
  bool expansion = false;   // a line of a macro's expansion: no line number
  std::size_t number = 0;   // the line number within its file, from 1
  std::string_view text;    // the source text, possibly empty
};

// False when `line` lists no source line (a heading, a report, object code, the symbol table).
bool ParseListedSource(std::string_view line, ListedSource& source);

// A line of the further object code that gpasm lists below a data directive (DB, DW, DATA)
// whose words do not fit on its own line: 7 blanks and hexadecimal words, short of the source
// column.
bool IsFurtherObjectCode(std::string_view line);

// The program part of the listing ends at the first line of the symbol table.
bool StartsSymbolTable(std::string_view line);
