#pragma once
// The optimiser rewrites the source from the source text of the listing's program lines, so
// the listing must hold the lines of the main source file and no other source line: gpasm
// also lists every line of an included file (numbered from 1 again, right after the include
// directive), the lines of a macro's expansions ("    M" for a line number) and each pass of a
// WHILE loop (its lines again, with their own numbers).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The lines of the file an include directive names, nullptr when it cannot be found or read.
using IncludedLinesOf = std::function<const std::vector<std::string>*(const std::string& name)>;

// True when `listed` (a source text as gpasm lists it, tabs expanded to blanks) is `fileLine`:
// equal, but where the file has blanks and tabs with at least one tab, the listing may have
// any number of blanks from one per tab and blank on (gpasm's tab stop is 8 unless LIST B=
// sets another).
bool SameSourceText(std::string_view listed, std::string_view fileLine);

// `listed` with the blanks inside quotes ("..." and '...') as `fileLine` has them. gpasm
// lists a tab as blanks up to the next tab stop, but inside quotes a tab is data: a source
// rewritten from the listing must keep it. `listed` is returned as it is unless it is
// `fileLine` as SameSourceText compares them.
std::string WithQuotedBlanksOf(std::string_view fileLine, std::string_view listed);

// `listing` (wrapped lines already joined) with its program part, up to the symbol table,
// holding each line of `mainSource` once, in order, and no line listed from an included file
// or a macro's expansion, nor any repeat of a line. An included file that holds placeholders
// (itself or in a file it includes) is the exception: the optimiser rewrites only what the
// listing shows, so the file's lines stay, in place of its include directive. A listed line is matched against the files
// being read: the main file expects its line 1, 2, 3 and so on, and an include directive
// matched in a file stands for the lines of its file, which gpasm lists next (an include in a
// false IF branch lists nothing; a file `includedLines` cannot give is taken as read up to the
// next line that matches a file around it). A numbered line that matches no file is kept as it
// is; further object-code lines go with their line; all other lines (reports, headings, the
// symbol table and what follows) stay. A kept line of the main file has its quoted tabs back.
std::string KeepMainSourceLines(std::string_view listing, const std::vector<std::string>& mainSource,
                                const IncludedLinesOf& includedLines);
