#include "passes/shorten_calls_and_jumps.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "listing/compiler_markers.h"
#include "listing/progress.h"
#include "listing/run.h"
#include "listing/scanner.h"
#include "listing/text_file.h"
#include "passes/inline_block.h"
#include "passes/instruction_line.h"
#include "passes/instruction_writer.h"
#include "passes/pic18.h"
#include "passes/reach_check.h"

namespace {

enum class MarkerAction : std::uint8_t { BlockStart, Call, Jump, Named, BitTest };

struct Marker {
  std::string_view text;
  MarkerAction action;
  std::string_view mnemonic;  // Named: the instruction written with the placeholder's operand
  PlaceholderForm namedForm;  // Named: how much room that instruction takes
};

// Tried in this order; the first one on a line decides what the line is.
constexpr Marker Markers[] = {
    {InlineBlockStart, MarkerAction::BlockStart, "", PlaceholderForm::RelativeJump},
    {CallPlaceholder, MarkerAction::Call, "", PlaceholderForm::RelativeCall},
    {JumpPlaceholder, MarkerAction::Jump, "", PlaceholderForm::RelativeJump},
    {"NOP;[CALL@]", MarkerAction::Named, "CALL", PlaceholderForm::LongCall},
    {"NOP;[RCALL@]", MarkerAction::Named, "RCALL", PlaceholderForm::RelativeCall},
    {"NOP;[GOTO@]", MarkerAction::Named, "GOTO", PlaceholderForm::LongJump},
    {"NOP;[BRA@]", MarkerAction::Named, "BRA", PlaceholderForm::RelativeJump},
    {"NOP;[BZ@]", MarkerAction::Named, "BZ", PlaceholderForm::ConditionalBranch},
    {"NOP;[BNZ@]", MarkerAction::Named, "BNZ", PlaceholderForm::ConditionalBranch},
    {"NOP;[BOV@]", MarkerAction::Named, "BOV", PlaceholderForm::ConditionalBranch},
    {"NOP;[BNOV@]", MarkerAction::Named, "BNOV", PlaceholderForm::ConditionalBranch},
    {"NOP;[BN@]", MarkerAction::Named, "BN", PlaceholderForm::ConditionalBranch},
    {"NOP;[BNN@]", MarkerAction::Named, "BNN", PlaceholderForm::ConditionalBranch},
    {"NOP;[BC@]", MarkerAction::Named, "BC", PlaceholderForm::ConditionalBranch},
    {"NOP;[BNC@]", MarkerAction::Named, "BNC", PlaceholderForm::ConditionalBranch},
    {BitTestPlaceholder, MarkerAction::BitTest, "", PlaceholderForm::SkipAndGoto},
};

// Sizes of the buffers that hold the bit-test marker's register name and label.
constexpr std::size_t RegisterNameLimit = 42;
constexpr std::size_t BitTestLabelLimit = 59;

// What takes one placeholder's place in the new source.
struct Replacement {
  const Marker* marker;
  std::string label;  // the operand text
  std::string reg;
  int jumpIfSet = 1;
  int bit = 0;
  int access = -1;
};

// One step of the new source: a listing line's source text as it stands, or a replacement.
struct SourceStep {
  std::uint32_t lineIndex;
  std::int32_t replacement;  // -1: the line's text; otherwise an index into replacements and forms
};

// The walk over the listing records what the new source is to hold; the forms can then be
// checked against each other before a line is written.
struct SourcePlan {
  std::vector<SourceStep> steps;
  std::vector<Replacement> replacements;
  std::vector<PlacedForm> forms;
};

// The walk's own state: the line it is on, that line's address, and its scanner.
class PlanWalk {
 public:
  PlanWalk(const Run& run, Progress& progress) : run_(run), progress_(progress), bitTests_(run.ListingLines) {}

  // Reading past the listing's last line throws (an empty listing, a block that starts on the
  // last line); the caller then fails the pass.
  SourcePlan Walk() {
    plan_.steps.reserve(run_.ListingLines.Count() + 1);
    LineIndex = 0;
    do {
      LineAddress = scanner_.LoadSourceText(run_.ListingLines, LineIndex);
      const Marker* marker = FirstMarkerOnLine();
      if (marker == nullptr)
        CopyLine();
      else if (marker->action == MarkerAction::BlockStart)
        KeepInlineAssemblerBlock();
      else
        ReplacePlaceholder(*marker);
      ShowLineProgress(progress_, LineIndex);
    } while (LineIndex < run_.LineCount);
    return std::move(plan_);
  }

 private:
  // Every marker holds an '@', so most lines are settled by one search.
  const Marker* FirstMarkerOnLine() const {
    const std::string_view line = scanner_.Line();
    if (line.find('@') == std::string_view::npos) return nullptr;
    for (const Marker& marker : Markers)
      if (FindWord(marker.text, line) != 0) return &marker;
    return nullptr;
  }

  void KeepLine(std::uint32_t index) { plan_.steps.push_back({index, -1}); }

  void CopyLine() {
    KeepLine(LineIndex);
    ++LineIndex;
  }

  // Inline assembler is the user's own code: it is written as it stands, placeholders and all.
  // Its marker lines stay only when the second stage, which looks for them again, will run.
  void KeepInlineAssemblerBlock() {
    if (run_.SecondStage) KeepLine(LineIndex);
    const InlineBlockWalk block = WalkInlineBlock(scanner_, run_.ListingLines, run_.LineCount, LineIndex,
                                                  [this](std::uint32_t index, std::string_view) { KeepLine(index); });
    if (block.closed && run_.SecondStage) KeepLine(block.next - 1);
    LineIndex = block.next;
  }

  // The character at `position` of the current text; positions past its end read as zero.
  char CharacterAt(std::uint32_t position) const {
    return position < scanner_.LineLength ? scanner_.LineBuffer[position] : '\0';
  }

  // Steps over characters that are not examined, never beyond the end of the text.
  void StepOver(std::uint32_t count) { scanner_.ScanPos = std::min(scanner_.ScanPos + count, scanner_.LineLength); }

  // One digit at a fixed place (the flag, the bit number). Its absence is no case the compiler
  // writes, and no instruction could be written for it: the pass fails rather than guess.
  int ReadDigitAtScanPos(const char* what) const {
    if (scanner_.ScanPos >= scanner_.LineLength)
      throw std::runtime_error(std::string("bit-test placeholder without its ") + what + ": " +
                               std::string(scanner_.Line()));
    return scanner_.LineBuffer[scanner_.ScanPos] - '0';
  }

  // Flag, register, bit, label and optional access, read at the places the compiler puts them:
  // NOP;@USE@_TGOTO 1,PORTB,3,LOOP1,0
  void ReadBitTestOperands(Replacement& replacement) {
    scanner_.SkipBlanks();
    replacement.jumpIfSet = ReadDigitAtScanPos("flag");
    StepOver(2);
    scanner_.ReadToken();
    replacement.reg = scanner_.TokenCutTo(RegisterNameLimit);
    StepOver(1);
    replacement.bit = ReadDigitAtScanPos("bit number");
    StepOver(2);
    scanner_.ReadToken();
    replacement.label = scanner_.TokenCutTo(BitTestLabelLimit);
    scanner_.SkipBlanks();
    replacement.access = CharacterAt(scanner_.ScanPos) == ',' ? CharacterAt(scanner_.ScanPos + 1) - '0' : -1;
  }

  // A label the symbol table lacks has no distance: the longest form reaches it wherever it is.
  PlacedForm ChooseForm(const Marker& marker, const Replacement& replacement) const {
    if (marker.action == MarkerAction::Named) return {LineAddress, -1, marker.namedForm, true};
    const std::int32_t TargetAddress = run_.SymbolList.LookupSymbol(replacement.label);
    const bool found = TargetAddress != -1;
    switch (marker.action) {
      case MarkerAction::Call:
        if (!found) return {LineAddress, -1, PlaceholderForm::LongCall, true};
        return {LineAddress, TargetAddress, ChooseCallForm(LineAddress, TargetAddress), false};
      case MarkerAction::Jump:
        if (!found) return {LineAddress, -1, PlaceholderForm::LongJump, true};
        return {LineAddress, TargetAddress, ChooseJumpForm(LineAddress, TargetAddress), false};
      default: {
        if (!found) return {LineAddress, -1, PlaceholderForm::SkipAndGoto, true};
        const bool bitTestNext = LineAddress >= 0 && bitTests_.At(static_cast<std::int64_t>(LineAddress) + WordBytes);
        return {LineAddress, TargetAddress,
                ChooseConditionalJumpForm(LineAddress, TargetAddress, replacement.reg, replacement.bit,
                                          run_.OptimiseLevel, bitTestNext),
                false};
      }
    }
  }

  // Placeholders mean something only as the line's instruction: a marker that stands anywhere
  // else (in a comment, say) leaves the line as it is.
  void ReplacePlaceholder(const Marker& marker) {
    if (!scanner_.FirstTokenIs(marker.text)) {
      CopyLine();
      return;
    }
    Replacement replacement{&marker, {}, {}};
    if (marker.action == MarkerAction::BitTest) {
      ReadBitTestOperands(replacement);
    } else {
      scanner_.SkipBlanks();
      scanner_.ReadRestOfLine();
      replacement.label = scanner_.TokenBuffer;
    }
    plan_.forms.push_back(ChooseForm(marker, replacement));
    plan_.steps.push_back({LineIndex, static_cast<std::int32_t>(plan_.replacements.size())});
    plan_.replacements.push_back(std::move(replacement));
    ++LineIndex;
  }

  const Run& run_;
  Progress& progress_;
  const BitTestPlaceholders bitTests_;
  Scanner scanner_;
  SourcePlan plan_;
  std::uint32_t LineIndex = 0;
  std::int32_t LineAddress = -1;
};

void WriteReplacement(TextFileWriter& out, const Replacement& replacement, PlaceholderForm form,
                      std::int32_t& addressShift) {
  const Marker& marker = *replacement.marker;
  if (marker.action == MarkerAction::Named) {
    out.WriteLine(InstructionLine(marker.mnemonic, replacement.label));
    addressShift += FormBytes(form) - WordBytes;
    return;
  }
  const BitTest test{replacement.jumpIfSet, replacement.reg, replacement.bit, replacement.access};
  WritePlaceholderForm(out, form, test, replacement.label, addressShift);
}

void WriteSource(Run& run, const SourcePlan& plan, TextFileWriter& out) {
  run.AddressShift = 0;
  Scanner scanner;
  for (const SourceStep& step : plan.steps) {
    if (step.replacement >= 0) {
      const std::size_t r = static_cast<std::size_t>(step.replacement);
      WriteReplacement(out, plan.replacements[r], plan.forms[r].form, run.AddressShift);
      continue;
    }
    scanner.LoadSourceText(run.ListingLines, step.lineIndex);
    out.WriteLine(scanner.Line());
  }
}

}  // namespace

bool ShortenCallsAndJumps(Run& run, Progress& progress) {
  run.AddressShift = 0;
  const int gaugeMax = GaugeValue(run.ListingLines.Count());
  progress.SetMaximum(gaugeMax);
  progress.SetMessage("Optimising. Please Wait...");
  TextFileWriter out;
  if (!out.Open(run.SourceFileName)) {
    run.Failure.Note(run.SourceFileName, "cannot write", out.ErrorNumber());
    return false;
  }
  try {
    SourcePlan plan = PlanWalk(run, progress).Walk();
    LengthenFormsOutOfReach(plan.forms);
    WriteSource(run, plan, out);
  } catch (const std::out_of_range&) {
    // The walk reads one line past the last when there is none at all, and after a block
    // start on the last line.
    run.Failure.Note(run.ListingFileName, run.ListingLines.Count() == 0
                                              ? "no program lines"
                                              : "an inline-assembler block starts on its last line");
    out.Abandon();
    return false;
  } catch (...) {
    run.Failure.NoteCurrentException(run.ListingFileName);
    out.Abandon();
    return false;
  }
  progress.SetPosition(gaugeMax);
  out.WriteLine("    END");
  const bool written = out.Commit();
  if (!written) run.Failure.Note(run.SourceFileName, "cannot write", out.ErrorNumber());
  progress.ProcessMessages();
  return written;
}
