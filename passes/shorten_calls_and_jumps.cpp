#include "passes/shorten_calls_and_jumps.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "listing/compiler_markers.h"
#include "listing/pending_source.h"
#include "listing/progress.h"
#include "listing/run.h"
#include "listing/scanner.h"
#include "listing/text_file.h"
#include "passes/inline_block.h"
#include "passes/instruction_line.h"
#include "passes/instruction_writer.h"
#include "passes/pic18.h"
#include "passes/reach_check.h"
#include "passes/skip_instruction.h"
#include "passes/status_test_fold.h"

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

// A placeholder's operands, read from its line.
struct Operands {
  std::string label;  // the operand text
  std::string reg;
  int jumpIfSet = 1;
  int bit = 0;
  int access = -1;
  BitTest BitTestOf() const { return BitTest{jumpIfSet, reg, bit, access}; }
};

// The character at `position` of the scanner's text; positions past its end read as zero.
char CharacterAt(const Scanner& scanner, std::uint32_t position) {
  return position < scanner.LineLength ? scanner.LineBuffer[position] : '\0';
}

// Steps over characters that are not examined, never beyond the end of the text.
void StepOver(Scanner& scanner, std::uint32_t count) {
  scanner.ScanPos = std::min(scanner.ScanPos + count, scanner.LineLength);
}

// The character at a fixed place (the flag, the bit number). Its absence is no case the
// compiler writes, and no instruction could be written for it: the pass fails rather than guess.
char ReadCharacterAtScanPos(const Scanner& scanner, const char* what) {
  if (scanner.ScanPos >= scanner.LineLength)
    throw std::runtime_error(std::string("bit-test placeholder without its ") + what + ": " +
                             std::string(scanner.Line()));
  return scanner.LineBuffer[scanner.ScanPos];
}

// A PIC18 register has bits 0 to 7. The assembler takes any other number with a warning and
// keeps its low three bits, so a test written with it would test another bit without a word.
int ReadBitNumberAtScanPos(const Scanner& scanner) {
  const char bit = ReadCharacterAtScanPos(scanner, "bit number");
  if (bit < '0' || bit > '7')
    throw std::runtime_error("bit-test placeholder whose bit is not 0 to 7: " + std::string(scanner.Line()));
  return bit - '0';
}

// Flag, register, bit, label and optional access, read at the places the compiler puts them:
// NOP;@USE@_TGOTO 1,PORTB,3,LOOP1,0. The register and the label are held whole, as any token
// is: a name cut short could name another register or label.
void ReadBitTestOperands(Scanner& scanner, Operands& operands) {
  scanner.SkipBlanks();
  operands.jumpIfSet = ReadCharacterAtScanPos(scanner, "flag") - '0';
  StepOver(scanner, 2);
  scanner.ReadToken();
  operands.reg = scanner.Token();
  StepOver(scanner, 1);
  operands.bit = ReadBitNumberAtScanPos(scanner);
  StepOver(scanner, 2);
  scanner.ReadToken();
  operands.label = scanner.Token();
  scanner.SkipBlanks();
  operands.access = CharacterAt(scanner, scanner.ScanPos) == ',' ? CharacterAt(scanner, scanner.ScanPos + 1) - '0' : -1;
}

// The operands behind the marker; the scanner holds the line, its first token (the marker)
// read. Every marker but the bit test takes the rest of the line, a comment included.
Operands ReadOperands(Scanner& scanner, const Marker& marker) {
  Operands operands;
  if (marker.action == MarkerAction::BitTest) {
    ReadBitTestOperands(scanner, operands);
  } else {
    scanner.SkipBlanks();
    scanner.ReadRestOfLine();
    operands.label = scanner.TokenBuffer;
  }
  return operands;
}

// A placeholder line of the listing: which marker it holds, or the skip line of a STATUS test
// pair. Its operands are read again from the line when it is written, so the plan holds no
// copies of them.
struct PlaceholderLine {
  std::uint32_t lineIndex;
  std::uint8_t marker;  // index into Markers, or StatusTestPairLine
};
constexpr std::uint8_t StatusTestPairLine = 0xFF;

// The skip line the scanner holds: BTFSC or BTFSS as its first token, read; nullopt for any
// other line. A line that holds the word but does not begin with it is no skip line.
std::optional<bool> SkipIfSetOfSkipLine(Scanner& scanner) {
  if (FindWord(SkipIfClear, scanner.Line()) > 0) {
    if (scanner.FirstTokenIs(SkipIfClear)) return false;
  } else if (FindWord(SkipIfSet, scanner.Line()) > 0) {
    if (scanner.FirstTokenIs(SkipIfSet)) return true;
  }
  return std::nullopt;
}

// The new source as worked out from the listing: every listing line's source text in order,
// but for the placeholders, which become the forms chosen for them, and the inline-assembler
// marker lines that are dropped. Its lines are produced on demand.
class ShortenedSource : public PendingSource {
 public:
  std::vector<PlaceholderLine> placeholders;  // by line index
  std::vector<PlacedForm> forms;              // the form of each placeholder
  std::vector<std::uint32_t> droppedLines;    // by line index

  void Produce(const Run& run, LineSink& out) const override {
    Scanner scanner;
    std::int32_t addressShift = 0;
    std::size_t nextPlaceholder = 0;
    std::size_t nextDropped = 0;
    for (std::uint32_t index = 0; index < run.LineCount; ++index) {
      if (nextDropped < droppedLines.size() && droppedLines[nextDropped] == index) {
        ++nextDropped;
        continue;
      }
      if (nextPlaceholder < placeholders.size() && placeholders[nextPlaceholder].lineIndex == index) {
        const PlacedForm& placed = forms[nextPlaceholder];
        scanner.LoadSourceText(run.ListingLines, index);
        if (placeholders[nextPlaceholder].marker == StatusTestPairLine) {
          WriteStatusTestPair(out, run, scanner, index, placed.form);
          ++index;  // past the BRA line
        } else {
          const Marker& marker = Markers[placeholders[nextPlaceholder].marker];
          scanner.FirstTokenIs(marker.text);
          WriteReplacement(out, marker, ReadOperands(scanner, marker), placed.form, addressShift);
        }
        ++nextPlaceholder;
        continue;
      }
      out.WriteLine(run.ListingLines.SourceText(index));
    }
    out.WriteLine("    END");
  }

  // The placeholders by the form each is written as, and what their longest forms would add;
  // the STATUS test pairs folded.
  void Count(RunTally& tally) const {
    tally.PlaceholdersByForm.assign(PlaceholderFormCount, 0);
    tally.LongFormGrowth = 0;
    for (const PlacedForm& placed : forms) {
      if (placed.statusTestPair) {
        tally.ConditionsFolded += placed.form == PlaceholderForm::ConditionalBranch;
        continue;
      }
      ++tally.PlaceholdersByForm[static_cast<std::size_t>(placed.form)];
      // A fixed form is what the compiler named, or already the longest.
      const PlaceholderForm longest = placed.fixed ? placed.form : LongestForm(placed.form);
      tally.LongFormGrowth += static_cast<std::uint32_t>(FormBytes(longest) - WordBytes);
    }
  }

  // The bytes the forms take beyond the listing words they replace (below zero: removed).
  std::int32_t Growth() const {
    std::int32_t growth = 0;
    for (const PlacedForm& placed : forms) growth += FormGrowth(placed, placed.form);
    return growth;
  }

 private:
  static void WriteReplacement(LineSink& out, const Marker& marker, const Operands& operands, PlaceholderForm form,
                               std::int32_t& addressShift) {
    if (marker.action == MarkerAction::Named) {
      out.WriteLine(InstructionLine(marker.mnemonic, operands.label));
      addressShift += FormBytes(form) - WordBytes;
      return;
    }
    WritePlaceholderForm(out, form, operands.BitTestOf(), operands.label, addressShift);
  }

  // A pair that reaches is folded; one that does not stays as the program holds it.
  static void WriteStatusTestPair(LineSink& out, const Run& run, Scanner& scanner, std::uint32_t index,
                                  PlaceholderForm form) {
    if (form == PlaceholderForm::SkipAndBra) {
      out.WriteLine(run.ListingLines.SourceText(index));
      out.WriteLine(run.ListingLines.SourceText(index + 1));
      return;
    }
    const std::optional<bool> skipIfSet = SkipIfSetOfSkipLine(scanner);
    WriteFoldedPair(out, *ReadStatusTestPair(scanner, run.ListingLines, index, *skipIfSet));
  }
};

// The walk over the listing that works the new source out: the line it is on, that line's
// address, and its scanner.
class PlanWalk {
 public:
  PlanWalk(const Run& run, Progress& progress) : run_(run), progress_(progress), bitTests_(run.ListingLines) {}

  // Reading past the listing's last line throws (an empty listing, a block that starts on the
  // last line); the caller then fails the pass.
  std::unique_ptr<ShortenedSource> Walk() {
    LineIndex = 0;
    do {
      // Every marker holds an '@', and every skip line BTFS: most lines are settled by one or
      // two searches, without a copy.
      const std::string_view text = run_.ListingLines.SourceText(LineIndex);
      const bool mayHoldMarker = text.find('@') != std::string_view::npos;
      if (!mayHoldMarker && !(run_.FoldsInFirstStage && text.find("BTFS") != std::string_view::npos)) {
        ++LineIndex;
        ShowLineProgress(progress_, LineIndex);
        continue;
      }
      LineAddress = scanner_.LoadSourceText(run_.ListingLines, LineIndex);
      const Marker* marker = mayHoldMarker ? FirstMarkerOnLine() : nullptr;
      if (marker != nullptr && marker->action == MarkerAction::BlockStart)
        KeepInlineAssemblerBlock();
      else if (marker != nullptr && scanner_.FirstTokenIs(marker->text))
        ReplacePlaceholder(*marker);
      else if (!(run_.FoldsInFirstStage && TakeStatusTestPair()))
        ++LineIndex;
      ShowLineProgress(progress_, LineIndex);
    } while (LineIndex < run_.LineCount);
    return std::move(source_);
  }

 private:
  // A marker counts where it stands as a whole word between blanks. Every marker holds an '@'
  // and no blank, so only the line's words with an '@' can be one; the table's order decides.
  const Marker* FirstMarkerOnLine() const {
    std::string_view words[4];
    std::size_t wordCount = 0;
    std::string_view line = scanner_.Line();
    for (std::size_t at; (at = line.find('@')) != std::string_view::npos;) {
      const std::size_t blankBefore = line.rfind(' ', at);
      const std::size_t start = blankBefore == std::string_view::npos ? 0 : blankBefore + 1;
      const std::size_t end = std::min(line.find(' ', at), line.size());
      if (wordCount == std::size(words)) return FirstMarkerByWordSearch();
      words[wordCount++] = line.substr(start, end - start);
      line.remove_prefix(end);
    }
    for (const Marker& marker : Markers)
      for (std::size_t i = 0; i < wordCount; ++i)
        if (words[i] == marker.text) return &marker;
    return nullptr;
  }

  const Marker* FirstMarkerByWordSearch() const {
    for (const Marker& marker : Markers)
      if (FindWord(marker.text, scanner_.Line()) != 0) return &marker;
    return nullptr;
  }

  // Inline assembler is the user's own code: it is written as it stands, placeholders and all.
  // Its marker lines stay only when the second stage, which looks for them again, will run.
  void KeepInlineAssemblerBlock() {
    if (!run_.SecondStage) source_->droppedLines.push_back(LineIndex);
    const InlineBlockWalk block =
        WalkInlineBlock(scanner_, run_.ListingLines, run_.LineCount, LineIndex, [](std::uint32_t, std::string_view) {});
    if (block.closed && !run_.SecondStage) source_->droppedLines.push_back(block.next - 1);
    LineIndex = block.next;
  }

  // A label the symbol table lacks has no distance: the longest form reaches it wherever it is.
  PlacedForm ChooseForm(const Marker& marker, const Operands& operands) const {
    if (marker.action == MarkerAction::Named) return {LineAddress, -1, marker.namedForm, true};
    const std::int32_t TargetAddress = run_.SymbolList.LookupSymbol(operands.label);
    const bool found = TargetAddress != -1;
    const bool shortest = StartsShortest();
    switch (marker.action) {
      case MarkerAction::Call:
        if (!found) return {LineAddress, -1, PlaceholderForm::LongCall, true};
        return {LineAddress, TargetAddress,
                shortest ? PlaceholderForm::RelativeCall : ChooseCallForm(LineAddress, TargetAddress), false};
      case MarkerAction::Jump:
        if (!found) return {LineAddress, -1, PlaceholderForm::LongJump, true};
        return {LineAddress, TargetAddress,
                shortest ? PlaceholderForm::RelativeJump : ChooseJumpForm(LineAddress, TargetAddress), false};
      default: {
        if (!found) return {LineAddress, -1, PlaceholderForm::SkipAndGoto, true};
        const bool bitTestNext = LineAddress >= 0 && bitTests_.At(static_cast<std::int64_t>(LineAddress) + WordBytes);
        const auto choose = shortest ? ShortestConditionalJumpForm : ChooseConditionalJumpForm;
        return {LineAddress, TargetAddress,
                choose(LineAddress, TargetAddress, operands.BitTestOf(), run_.OptimiseLevel, bitTestNext), false};
      }
    }
  }

  // With -r every placeholder starts in its shortest form and the reach check lengthens it as
  // far as its final distance asks. A placeholder the listing gives no address has no
  // distance the check could measure: it keeps the form chosen within the margins.
  bool StartsShortest() const { return run_.RelaxToReach && LineAddress >= 0; }

  // Placeholders mean something only as the line's instruction: a marker that stands anywhere
  // else (in a comment, say) leaves the line as it is. The scanner holds the line, its first
  // token, the marker, read.
  void ReplacePlaceholder(const Marker& marker) {
    source_->forms.push_back(ChooseForm(marker, ReadOperands(scanner_, marker)));
    source_->placeholders.push_back({LineIndex, static_cast<std::uint8_t>(&marker - Markers)});
    ++LineIndex;
  }

  // With -r at level 3 the STATUS test pairs the program holds are folded here, by the final
  // addresses, in place of a second stage. Each starts folded; the reach check leaves it so
  // while its conditional branch reaches. Returns true, LineIndex past the pair, when the line
  // the scanner holds is the skip line of one.
  bool TakeStatusTestPair() {
    const std::optional<bool> skipIfSet = SkipIfSetOfSkipLine(scanner_);
    // The new source's END follows the last line: a skip there has no BRA after it.
    if (!skipIfSet || LineIndex + 1 >= run_.LineCount || LineAddress < 0 || SingleSkipBefore()) return false;
    const std::optional<StatusTestPair> pair = ReadStatusTestPair(scanner_, run_.ListingLines, LineIndex, *skipIfSet);
    if (!pair || pair->braAddress < 0) return false;
    const std::int32_t TargetAddress = run_.SymbolList.LookupSymbol(pair->label);
    if (TargetAddress < 0) return false;
    const PlaceholderForm folded =
        pair->bit == DigitCarryBit ? PlaceholderForm::DigitCarrySkipAndBra : PlaceholderForm::ConditionalBranch;
    source_->forms.push_back({LineAddress, TargetAddress, folded, false, true});
    source_->placeholders.push_back({LineIndex, StatusTestPairLine});
    LineIndex += 2;
    return true;
  }

  // A bit-test placeholder planned as a single skip would skip a folded pair's one instruction
  // in place of its two: the pair right behind one is left as it stands. The reach check may
  // lengthen a single skip, but never makes one.
  bool SingleSkipBefore() const {
    for (std::uint32_t index = LineIndex; index-- > 0;) {
      const std::string_view text = run_.ListingLines.SourceText(index);
      // Its one word before the comment, NOP, would pass for a bare label.
      if (FirstTokenOf(text) == BitTestPlaceholder)
        return !source_->placeholders.empty() && source_->placeholders.back().lineIndex == index &&
               source_->forms.back().form == PlaceholderForm::SingleSkip;
      if (ClassifySkipLine(text) != SkipLineKind::PassedOver) return false;
    }
    return false;
  }

  const Run& run_;
  Progress& progress_;
  const BitTestPlaceholders bitTests_;
  Scanner scanner_;
  std::unique_ptr<ShortenedSource> source_ = std::make_unique<ShortenedSource>();
  std::uint32_t LineIndex = 0;
  std::int32_t LineAddress = -1;
};

}  // namespace

bool ShortenCallsAndJumps(Run& run, Progress& progress) {
  run.AddressShift = 0;
  const int gaugeMax = GaugeValue(run.ListingLines.Count());
  progress.SetMaximum(gaugeMax);
  progress.SetMessage("Optimising. Please Wait...");
  TextFileWriter out;
  if (!run.HoldNewSource && !out.Open(run.SourceFileName)) {
    run.Failure.Note(run.SourceFileName, "cannot write", out.ErrorNumber());
    return false;
  }
  try {
    std::unique_ptr<ShortenedSource> source = PlanWalk(run, progress).Walk();
    const ReachCheckOutcome reach = LengthenFormsOutOfReach(source->forms);
    run.FormsLengthened = static_cast<std::uint32_t>(reach.lengthened);
    run.ReachRounds = static_cast<std::uint32_t>(reach.rounds);
    run.AddressShift = source->Growth();
    source->Count(run.Tally);
    progress.SetPosition(gaugeMax);
    if (run.HoldNewSource) {
      run.PendingSource = std::move(source);
      progress.ProcessMessages();
      return true;
    }
    source->Produce(run, out);
  } catch (const std::out_of_range&) {
    // The walk reads one line past the last when there is none at all, and after a block
    // start on the last line.
    run.Failure.Note(run.ListingFileName, run.ListingLines.Count() == 0
                                              ? "no program lines"
                                              : "an inline-assembler block starts on its last line");
    return false;
  } catch (...) {
    run.Failure.NoteCurrentException(run.ListingFileName);
    return false;
  }
  const bool written = out.Commit();
  if (!written) run.Failure.Note(run.SourceFileName, "cannot write", out.ErrorNumber());
  progress.ProcessMessages();
  return written;
}
