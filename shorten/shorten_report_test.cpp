#include "shorten/shorten_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

Candidate Pair(std::size_t line, WrittenForm form) { return {line, line + 1, form, "L", {}, ""}; }

// The summary counts each change once, in the one class it belongs to: a bit test and its jump
// made one conditional branch is a fold, whether the first stage made it with the forms or the
// second stage found the pair; a skip over one word and a shorter call are shortenings; what
// stays, with the INCLUDE lines, is left as written.
TEST(ShortenReportTest, TheSummaryCountsEachChangeInItsClass) {
  ShortenOutcome outcome;
  outcome.source = "p.asm";
  outcome.output = "p.short.asm";
  outcome.candidates = {Pair(4, WrittenForm::SkipAndBra), Pair(8, WrittenForm::SkipAndGoto),
                        Pair(12, WrittenForm::SkipAndGoto), {20, 20, WrittenForm::Call, "L", {}, ""},
                        {22, 22, WrittenForm::Goto, "L", {}, ""}, {24, 24, WrittenForm::Goto, "$", {}, "its operand"}};
  outcome.formGot = {"BZ", "BTFSS (skips one word)", "BTFSS + BRA", "RCALL", "", ""};
  outcome.pairsFolded = {30};
  outcome.bankSelectsDropped = {2};
  outcome.included = {{1, "lib.inc", 3}};
  outcome.bytesBefore = 40;
  outcome.bytesAfter = 30;
  const std::vector<std::string> lines = SummaryLines(outcome);
  EXPECT_EQ(lines.front(), "p.asm:5: BTFSC + BRA -> BZ");
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "p.asm:2: left as written (INCLUDE): 3 calls and jumps of lib.inc stay as written: they stand "
                      "in an included file"),
            lines.end());
  EXPECT_EQ(lines.back(),
            "velkar-shorten: p.asm: 3 instructions shortened, 1 bank select dropped, 2 pairs folded, 2 candidates "
            "left as written; code 40 -> 30 bytes (10 saved); written to p.short.asm");
}

}  // namespace
