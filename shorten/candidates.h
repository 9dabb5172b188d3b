#pragma once
// The instructions whose form the optimiser may choose: calls, jumps, and bit tests directly
// followed by a jump; and for each, whether it becomes a placeholder in the working copy or is
// left exactly as written, and why.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "shorten/instruction_encoding.h"
#include "shorten/program_facts.h"

// The forms the user can have written.
enum class WrittenForm { Call, RelativeCall, Goto, Bra, SkipAndGoto, SkipAndBra };
std::string_view WrittenFormName(WrittenForm form, bool skipIfSet);

struct Candidate {
  std::size_t line;      // the instruction's line; a bit test's skip line
  std::size_t jumpLine;  // a bit test's GOTO or BRA line; `line` for the others
  WrittenForm written;
  std::string label;  // the target as written
  DecodedBitTest test{};
  std::string keptBecause;  // empty: the optimiser chooses its form
  bool Converted() const { return keptBecause.empty(); }
};

struct CandidateRules {
  // Without -r the forms are chosen within margins that may lengthen a BRA: an instruction
  // already in its short form is then left as written.
  bool relaxToReach = true;
};

// In line order; `kept` gives, for each line, why its code must keep its size.
std::vector<Candidate> FindCandidates(const ProgramFacts& facts, const std::vector<std::string>& kept,
                                      const CandidateRules& rules);
