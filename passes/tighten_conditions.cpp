#include "passes/tighten_conditions.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "listing/progress.h"
#include "listing/run.h"
#include "listing/scanner.h"
#include "listing/text_file.h"
#include "passes/inline_block.h"
#include "passes/pic18.h"
#include "passes/status_test_fold.h"

namespace {

class ConditionWalk {
 public:
  ConditionWalk(Run& run, Progress& progress, TextFileWriter& writer)
      : run_(run), progress_(progress), writer_(writer) {}

  void Walk() {
    LineIndex = 0;
    while (LineIndex < run_.LineCount) Step();
  }
  // The pairs that became one conditional branch.
  std::uint32_t Folded() const { return folded_; }

 private:
  void Step() {
    // Only a block start or a bit test asks for more than writing the line as it stands.
    const std::string_view text = run_.ListingLines.SourceText(LineIndex);
    if (!StartsInlineBlock(text) && text.find("BTFS") == std::string_view::npos) {
      writer_.WriteLine(text);
      ++LineIndex;
      ShowLineProgress(progress_, LineIndex);
      progress_.ProcessMessages();
      return;
    }
    LineAddress = scanner_.LoadSourceText(run_.ListingLines, LineIndex);
    bool toWrite = true;
    if (StartsInlineBlock(scanner_.Line())) {
      PassBlockThrough();
      toWrite = false;
    } else if (FindWord(SkipIfClear, scanner_.Line()) > 0) {
      if (scanner_.FirstTokenIs(SkipIfClear)) toWrite = !TryFold(false);
    } else if (FindWord(SkipIfSet, scanner_.Line()) > 0) {
      if (scanner_.FirstTokenIs(SkipIfSet)) toWrite = !TryFold(true);
    }
    if (toWrite) {
      writer_.WriteLine(scanner_.Line());
      ++LineIndex;
    }
    ShowLineProgress(progress_, LineIndex);
    progress_.ProcessMessages();
  }

  // The compiler's inline assembler is written as it stands, without its two marker lines.
  void PassBlockThrough() {
    LineIndex = WalkInlineBlock(scanner_, run_.ListingLines, run_.LineCount, LineIndex,
                                [this](std::uint32_t, std::string_view text) { writer_.WriteLine(text); })
                    .next;
  }

  // Both addresses have been shifted alike, so the distance is the listed one; a target shifted
  // below zero lies among the bytes this pass has already removed. The branch line stands one
  // word after the skip, so the fold must stay below the conditional branches' limit.
  bool WithinFoldReach(std::int32_t TargetAddress) const {
    const std::int64_t distance = static_cast<std::int64_t>(TargetAddress) - LineAddress;
    return std::llabs(distance) < ConditionalBranchLimit && TargetAddress >= 0;
  }

  // The scanner holds the skip line at LineIndex, its first token read. Folds it with a BRA on
  // the next line when it may; returns true when the pair has been written, false when the skip
  // line (back in the scanner, LineIndex on it) is still to be written and its next line
  // handled in its own turn.
  bool TryFold(bool skipIfSet) {
    const std::uint32_t skipIndex = LineIndex;
    const std::string skipLine(scanner_.Line());
    const std::optional<StatusTestPair> pair = ReadStatusTestPair(scanner_, run_.ListingLines, skipIndex, skipIfSet);
    if (pair) {
      std::int32_t TargetAddress = run_.SymbolList.LookupSymbol(pair->label);
      LineAddress = pair->braAddress + run_.AddressShift;
      TargetAddress += run_.AddressShift;
      if (WithinFoldReach(TargetAddress)) {
        const int removed = WriteFoldedPair(writer_, *pair);
        run_.AddressShift -= removed;
        if (removed > 0) ++folded_;
        LineIndex = skipIndex + 2;
        return true;
      }
    }
    scanner_.SetLineBuffer(skipLine);
    LineIndex = skipIndex;
    return false;
  }

  Run& run_;
  Progress& progress_;
  TextFileWriter& writer_;
  Scanner scanner_;
  std::uint32_t LineIndex = 0;
  std::int32_t LineAddress = -1;
  std::uint32_t folded_ = 0;
};

}  // namespace

bool TightenConditions(Run& run, Progress& progress) {
  run.AddressShift = 0;
  const int lineTotal = GaugeValue(run.ListingLines.Count());
  progress.SetMaximum(lineTotal);
  progress.SetMessage("Tightening Conditions");
  // The new source replaces the old one only once it is whole; an error part-way (reading past
  // the last listing line) leaves the old one and goes on to the driver.
  TextFileWriter writer;
  if (!writer.Open(run.SourceFileName)) {
    run.Failure.Note(run.SourceFileName, "cannot write", writer.ErrorNumber());
    return false;
  }
  std::uint32_t folded = 0;
  try {
    ConditionWalk walk(run, progress, writer);
    walk.Walk();
    folded = walk.Folded();
  } catch (const std::out_of_range&) {
    // Reading past the last line fails the run in the driver; this says which line asked.
    run.Failure.Note(run.ListingFileName, "a skip instruction or an inline-assembler block start is its last line");
    throw;
  }
  progress.SetPosition(lineTotal);
  writer.WriteLine("    END");
  const bool written = writer.Commit();
  if (written) run.Tally.ConditionsFolded = folded;
  else run.Failure.Note(run.SourceFileName, "cannot write", writer.ErrorNumber());
  progress.ProcessMessages();
  return written;
}
