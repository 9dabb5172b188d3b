#pragma once
// The working copy the optimiser's engine is given: the user's program, each instruction that
// is safe to let the engine choose written as the placeholder a compiler would have written,
// and every line reduced to its code. It lives in a private folder; the user's file is never
// touched.
#include <cstddef>
#include <string>
#include <vector>

#include "shorten/candidates.h"
#include "shorten/program_facts.h"

enum class WorkLineKind : std::uint8_t {
  User,         // the user's line, its comment left out
  Label,        // the label of a placeholder's line, on a line of its own
  Placeholder,  // a candidate the engine chooses the form of
  Guard,        // a comment that keeps the engine from dropping or folding the line before
  Preamble,     // what the user's command line gave the assembly: the processor, defined symbols
};

struct WorkLine {
  WorkLineKind kind;
  std::size_t userLine;
  std::size_t candidate;  // Placeholder: index into the candidates
  std::string text;
};

// The text of the guard lines: a comment line between a MOVLB or a bit test and the next
// line keeps the engine from dropping or folding them, so a kept region keeps its size.
constexpr const char* GuardText = "; KEPT AS WRITTEN";

// `kept`: why each line must keep its size (FindKeptLines); `statusDefined`: the program names
// STATUS, so that the engine may test its bits by name.
// `preamble`: lines that stand first, for what the command line gives the user's own assembly
// (the engine assembles the copy with the assembler's fixed options).
std::vector<WorkLine> MakeWorkingCopy(const ProgramFacts& facts, const std::vector<Candidate>& candidates,
                                      const std::vector<std::string>& kept, bool statusDefined,
                                      const std::vector<std::string>& preamble);

// LIST ST=OFF leaves the symbol table out of the listing, and the engine learns every label's
// address from it: the working copy lists it, which changes no byte of the program.
std::string ListedSymbolTable(std::string_view line);
// Whether a line may be a LIST directive, which ListedSymbolTable may change: most lines hold
// no LIST at all.
bool MayBeAListDirective(std::string_view line);

// The working copy as a file: every line ends in LF.
std::string WorkingCopyText(const std::vector<WorkLine>& lines);
