#include "passes/remove_bank_selects.h"

#include <string>
#include <string_view>

#include "listing/compiler_markers.h"
#include "listing/progress.h"
#include "listing/run.h"
#include "listing/scanner.h"
#include "listing/text_file.h"
#include "passes/inline_block.h"
#include "passes/instruction_line.h"
#include "passes/skip_instruction.h"
#include "platform/string_list.h"

namespace {

// A line between two bank selects that leaves the first one dead: a label defined at the
// current address, or an instruction that takes a literal and so addresses no file register.
constexpr std::string_view InterveningTexts[] = {"EQU $",  "MOVLW ", "IORLW ", "XORLW ",
                                                 "SUBLW ", "ANDLW ", "ADDLW "};

bool HoldsInterveningText(std::string_view text) {
  for (std::string_view searched : InterveningTexts)
    if (text.find(searched) != std::string_view::npos) return true;
  return false;
}

// The texts count in the line's code. In a comment they count only on a line without code: a
// comment line uses no bank, but an instruction whose comment names a literal instruction is
// still an instruction that may use the bank the first MOVLB selects.
bool IsInterveningLine(std::string_view upperLine) {
  const std::string_view code = upperLine.substr(0, CommentStart(upperLine));
  if (HoldsInterveningText(code)) return true;
  return code.find_first_not_of(" \t") == std::string_view::npos && HoldsInterveningText(upperLine);
}

// A first token that is MOVLB, in any letter case.
bool IsBankSelectToken(std::string_view token) {
  constexpr std::string_view Movlb = "MOVLB";
  return EqualsUpperCased(token, Movlb);
}

}  // namespace

BankSelectSweep::BankSelectSweep(bool allowIntervening, bool upperCased, LineSink& out)
    : allowIntervening_(allowIntervening), upperCased_(upperCased), out_(out) {}

std::string_view BankSelectSweep::UpperCased(Held line) {
  if (upperCased_ && !line.asRead) return line.text;
  UpperCodeInto(line.text, upper_);
  return upper_;
}

void BankSelectSweep::WriteLine(std::string_view line) { Pass({line, false}); }
void BankSelectSweep::WriteLineAsRead(std::string_view line) { Pass({line, true}); }

void BankSelectSweep::Pass(Held line) {
  pushedAny_ = true;
  // A skip instruction skips the one instruction after it; whether a MOVLB stands in that place
  // depends on the lines before it alone. No other line asks.
  const std::string_view token = FirstTokenOf(line.text);
  const bool shadowed = IsBankSelectToken(token) && shadow_.OverNextLine();
  shadow_.Pass(line.text);
  Take(line, shadowed, token);
}

void BankSelectSweep::Take(Held line, bool shadowed, std::string_view token) {
  switch (state_) {
    case State::Ordinary: {
      const std::string_view upper = UpperCased(line);
      if (!upperCased_ || line.asRead) token = FirstTokenOf(upper);
      if (token == InlineBlockStart) {
        // The start line keeps only its marker.
        out_.WriteLine(InlineBlockStart);
        state_ = State::InBlock;
      } else if (token == "MOVLB") {
        bankSelect_.assign(upper);
        bankSelectShadowed_ = shadowed;
        state_ = State::AfterBankSelect;
      } else {
        out_.WriteLine(upper);
      }
      return;
    }
    case State::InBlock:
      // The compiler's inline assembler goes through untouched, in its own case; only an end
      // marker written in upper case closes the block.
      out_.WriteLine(line.text);
      if (token == InlineBlockEnd) state_ = State::Ordinary;
      return;
    case State::AfterBankSelect: {
      const std::string_view upper = UpperCased(line);
      if (allowIntervening_ && IsInterveningLine(upper)) {
        intervening_.assign(line.text);
        interveningUpper_.assign(upper);
        interveningAsRead_ = line.asRead;
        interveningShadowed_ = shadowed;
        state_ = State::AfterIntervening;
        return;
      }
      Resolve(line, upper, shadowed, false);
      return;
    }
    case State::AfterIntervening:
      Resolve(line, UpperCased(line), shadowed, true);
      return;
  }
}

// The bank select B waits in bankSelect_; `candidate` is the line after it, or after the
// intervening line. When the candidate is a MOVLB too, B goes and the candidate is written
// anew; otherwise B stays and the lines after it are handled in their own turn. A B in the
// shadow of a skip instruction stays, since dropping it would change what the skip skips.
void BankSelectSweep::Resolve(Held candidate, std::string_view candidateUpper, bool candidateShadowed,
                              bool hasIntervening) {
  const bool candidateIsBankSelect = FirstTokenOf(candidateUpper) == "MOVLB";
  // A skip instruction whose comment holds one of the searched texts may pass for the
  // intervening line; it can skip the second MOVLB, so then the first one still counts.
  const bool candidateMaySkip =
      hasIntervening && ClassifySkipLine(interveningUpper_) == SkipLineKind::SkipInstruction;
  state_ = State::Ordinary;
  if (candidateIsBankSelect && !candidateMaySkip && !bankSelectShadowed_) {
    ++dropped_;
    if (hasIntervening) out_.WriteLine(interveningUpper_);
    // The new MOVLB takes the candidate's operand text: the rest of its line, comment included.
    scanner_.SetLineBuffer(candidateUpper);
    scanner_.FirstTokenIs("MOVLB");
    scanner_.ReadRestOfLine();
    out_.WriteLine(InstructionLine("MOVLB", scanner_.Token()));
    return;
  }
  out_.WriteLine(bankSelect_);
  const std::string held(candidate.text);
  if (hasIntervening) {
    const std::string intervening = intervening_;
    Take({intervening, interveningAsRead_}, interveningShadowed_, FirstTokenOf(intervening));
  }
  Take({held, candidate.asRead}, candidateShadowed, FirstTokenOf(held));
}

bool BankSelectSweep::Finish() const { return pushedAny_ && state_ == State::Ordinary; }

namespace {

// Both sweeps, the second fed by the first, with the result going to `out`. False when the
// source ended where a sweep needed one more line; `out` then holds a part that must go.
template <typename ProduceLines>
bool SweepSource(ProduceLines produce, bool upperCased, LineSink& out, std::uint32_t& dropped) {
  // The first sweep's lines outside inline assembler come out upper-cased.
  BankSelectSweep second(false, true, out);
  BankSelectSweep first(true, upperCased, second);
  produce(first);
  dropped = first.Dropped() + second.Dropped();
  return first.Finish() && second.Finish();
}

// Lines of the source as read back from a file: a line ends at CR, LF or CR LF. The lines come
// upper-cased, but a line that a CR splits reaches the sweep piece by piece in the case the
// file holds, as a file's lines do: outside inline assembler the sweep upper-cases each piece
// anew (a quote opened before the CR does not keep the case of the text behind it), inside
// it takes the piece as it stands.
class SplitAtCarriageReturns : public LineSink {
 public:
  explicit SplitAtCarriageReturns(BankSelectSweep& out) : out_(out) {}
  void WriteLine(std::string_view text) override {
    if (text.find('\r') == std::string_view::npos) {
      out_.WriteLine(text);
      return;
    }
    for (std::size_t cr; (cr = text.find('\r')) != std::string_view::npos; text.remove_prefix(cr + 1))
      out_.WriteLineAsRead(text.substr(0, cr));
    out_.WriteLineAsRead(text);
  }

 private:
  BankSelectSweep& out_;
};

bool SweepIntoFile(Run& run, Progress& progress, const TStringList* fileLines) {
  progress.SetMessage("Optimising. Please Wait...");
  TextFileWriter file;
  if (!file.Open(run.SourceFileName)) return false;
  // The sweeps keep inline assembler's MOVLBs by its markers; when no second stage follows to
  // drop the markers, they go on the way to the file.
  WithoutInlineBlockMarkers withoutMarkers(file);
  LineSink& out = run.FoldsInFirstStage ? static_cast<LineSink&>(withoutMarkers) : file;
  std::uint32_t dropped = 0;
  const bool swept = SweepSource(
      [&](BankSelectSweep& first) {
        if (fileLines != nullptr) {
          for (std::string_view line : *fileLines) first.WriteLine(line);
          return;
        }
        SplitAtCarriageReturns lines(first);
        run.PendingSource->Produce(run, lines);
      },
      fileLines == nullptr, out, dropped);
  if (!swept || !file.Commit()) return false;
  run.PendingSource.reset();
  run.Tally.BankSelectsDropped = dropped;
  return true;
}

bool RemoveBankSelectsOrThrow(Run& run, Progress& progress) {
  // The source the call and jump pass handed on goes through the sweeps on its way to the
  // file; otherwise the file is read back.
  if (run.PendingSource) return SweepIntoFile(run, progress, nullptr);
  TStringList lines;
  if (!ReadSourceLines(run.SourceFileName, lines)) return false;
  return SweepIntoFile(run, progress, &lines);
}

}  // namespace

bool RemoveBankSelects(Run& run, Progress& progress) {
  // Any error, reading past the last line included, leaves the source as it was. The run
  // goes on either way, so a failure here is nothing the user needs to hear about.
  try {
    return RemoveBankSelectsOrThrow(run, progress);
  } catch (...) {
    return false;
  }
}
