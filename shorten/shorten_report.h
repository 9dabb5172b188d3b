#pragma once
// What a velkar-shorten run did: per changed instruction its line, the form it had and the form
// it got; per candidate left alone its line and why; the bank selects dropped and the pairs the
// second stage folded; the code size before and after. As lines for the user, and as JSON.
#include <cstdint>
#include <string>
#include <vector>

#include "shorten/candidates.h"
#include "shorten/included_jumps.h"

struct ShortenOutcome {
  std::string source;
  std::string output;
  unsigned level = 3;
  bool relaxToReach = true;
  bool completed = false;
  std::string failure;  // the one line a failed run says why in
  bool reportRefused = false;  // the report would replace one of the user's files: not written
  unsigned assemblies = 0;
  std::vector<Candidate> candidates;
  std::vector<std::string> formGot;  // per candidate; empty: unchanged
  std::vector<IncludedJumps> included;  // calls and jumps left in included files
  std::vector<std::size_t> bankSelectsDropped;
  std::vector<std::size_t> pairsFolded;
  std::int64_t bytesBefore = -1;  // program memory of the user's program and of the output
  std::int64_t bytesAfter = -1;
  std::string text;  // the shortened program, byte for byte, when the run completed
};

// "prog.asm:12: CALL -> RCALL" and the like, then the one line that sums the run up.
std::vector<std::string> SummaryLines(const ShortenOutcome& outcome);
std::string ShortenReportJson(const ShortenOutcome& outcome);
