#pragma once
// From the engine's optimised working copy back to the user's file: every line the engine did
// not change is the user's line, byte for byte; a changed instruction keeps its label, its
// indentation, its operands' spelling and its comment, with the mnemonic the engine chose; a
// dropped bank select is gone; a folded skip + branch is one line. What the engine wrote that
// does not fit one of these is a failure, never a guess.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "shorten/candidates.h"
#include "shorten/program_facts.h"
#include "shorten/user_source.h"
#include "shorten/working_copy.h"

struct ShortenedProgram {
  std::vector<UserLine> lines;
  std::vector<std::size_t> outputLineOf;  // for each of the user's lines its index in `lines`; npos: gone
  // For each candidate, the form the engine gave it; empty for those left as written.
  std::vector<std::string> formGot;
  std::vector<std::size_t> bankSelectsDropped;  // the user's lines the engine dropped
  std::vector<std::size_t> pairsFolded;         // skip lines of pairs the second stage folded
  std::string failure;                          // why the engine's source could not be read back
};

ShortenedProgram MapBack(const ProgramFacts& facts, const std::vector<Candidate>& candidates,
                         const std::vector<WorkLine>& work, std::string_view engineSource);
