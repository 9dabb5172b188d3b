#pragma once
// Drops each bank select (MOVLB) that another one overrides before any instruction can use
// the bank it selects, in two sweeps over the source. The source is rewritten whole or not at
// all; inline assembler goes through untouched.
#include <cstdint>
#include <string>
#include <string_view>

#include "listing/scanner.h"
#include "listing/text_file.h"
#include "passes/skip_instruction.h"

class Progress;
struct Run;

// Takes the source the call and jump pass handed on (run.PendingSource) through both sweeps
// on its way to the file, or reads the file back when there is none.
bool RemoveBankSelects(Run& run, Progress& progress);

// One sweep over a source, fed line by line. A MOVLB is dropped when the next line is a MOVLB
// too, or, in the first sweep (`allowIntervening`), the line after one label or literal-
// instruction line; the surviving MOVLB is written anew, its operand upper-cased. Every line
// outside inline assembler comes out upper-cased. The sweep holds back at most three lines.
class BankSelectSweep : public LineSink {
 public:
  // `upperCased`: the lines come upper-cased as the optimiser writes them (the shortened
  // source, the first sweep's output), so the sweep need not do it again.
  BankSelectSweep(bool allowIntervening, bool upperCased, LineSink& out);
  void WriteLine(std::string_view line) override;
  // A line in the case a file holds it, whatever the sweep was told of its lines: upper-cased
  // outside inline assembler, as a line read back from the file is.
  void WriteLineAsRead(std::string_view line);
  // False when the source ended where the sweep needed one more line: right after a MOVLB or
  // an intervening line, inside an inline-assembler block, or before any line at all.
  bool Finish() const;
  // The bank selects dropped so far.
  std::uint32_t Dropped() const { return dropped_; }

 private:
  enum class State { Ordinary, InBlock, AfterBankSelect, AfterIntervening };
  // A line as it came, and whether it still has to be upper-cased.
  struct Held {
    std::string_view text;
    bool asRead;
  };
  void Pass(Held line);
  // `token`: the first token of the line as it came.
  void Take(Held line, bool shadowed, std::string_view token);
  void Resolve(Held candidate, std::string_view candidateUpper, bool candidateShadowed, bool hasIntervening);
  std::string_view UpperCased(Held line);

  const bool allowIntervening_;
  const bool upperCased_;
  LineSink& out_;
  SkipShadow shadow_;
  Scanner scanner_;
  State state_ = State::Ordinary;
  bool pushedAny_ = false;
  std::uint32_t dropped_ = 0;
  std::string upper_;
  std::string bankSelect_;  // upper-cased
  bool bankSelectShadowed_ = false;
  std::string intervening_;
  std::string interveningUpper_;
  bool interveningAsRead_ = false;
  bool interveningShadowed_ = false;
};
