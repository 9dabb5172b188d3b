#include "passes/remove_bank_selects.h"

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "listing/compiler_markers.h"
#include "listing/progress.h"
#include "listing/run.h"
#include "listing/scanner.h"
#include "listing/text_file.h"
#include "passes/instruction_line.h"
#include "passes/skip_instruction.h"
#include "platform/string_list.h"

namespace {

// A line between two bank selects that leaves the first one dead: a label defined at the
// current address, or an instruction that takes a literal and so addresses no file register.
constexpr std::string_view InterveningTexts[] = {"EQU $",  "MOVLW ", "IORLW ", "XORLW ",
                                                 "SUBLW ", "ANDLW ", "ADDLW "};

std::string UpperCased(std::string_view text) {
  std::string upper;
  UpperAsciiInto(text, upper);
  return upper;
}

// Puts a line into the scanner and tells whether its first token is `text`.
bool FirstTokenIs(Scanner& scanner, std::string_view line, std::string_view text) {
  scanner.SetLineBuffer(line);
  return scanner.FirstTokenIs(text);
}

bool IsInterveningLine(const std::string& upperLine) {
  for (std::string_view text : InterveningTexts)
    if (upperLine.find(text) != std::string::npos) return true;
  return false;
}

// The compiler's inline assembler goes through untouched, in its own case; the start line keeps
// only its marker. Returns the index of the line after the block's end line. A block still
// open at the end of the source reads past the last line, which throws.
std::size_t CopyBlock(Scanner& scanner, const TStringList& input, std::size_t start, TStringList& output) {
  output.Add(InlineBlockStart);
  std::size_t index = start;
  do {
    ++index;
    output.Add(input.Get(index));
  } while (!FirstTokenIs(scanner, input.Get(index), InlineBlockEnd));
  return index + 1;
}

struct SweepRules {
  bool allowIntervening;  // the first sweep lets one intervening line stand between the pair
};

// The bank select B at `index`, its upper-cased text in `bankSelect`. When the candidate line
// (the next one, or the one after an intervening line) is a MOVLB too, B goes and the candidate
// is written anew; a B in the shadow of a skip instruction stays, since dropping it would
// change what the skip skips. Returns the index of the next line to handle.
std::size_t HandleBankSelect(Scanner& scanner, const TStringList& input, std::size_t index,
                             const std::string& bankSelect, const SweepRules& rules, SkipShadow& shadow,
                             TStringList& output) {
  std::size_t candidate = index + 1;
  std::string intervening;
  bool hasIntervening = false;
  if (rules.allowIntervening) {
    intervening = UpperCased(input.Get(index + 1));
    if (IsInterveningLine(intervening)) {
      hasIntervening = true;
      candidate = index + 2;
    }
  }
  const bool candidateIsBankSelect = FirstTokenIs(scanner, UpperCased(input.Get(candidate)), "MOVLB");
  // A skip instruction whose comment holds one of the searched texts may pass for the
  // intervening line; it can skip the second MOVLB, so then the first one still counts.
  const bool candidateMaySkip = hasIntervening && ClassifySkipLine(intervening) == SkipLineKind::SkipInstruction;
  if (candidateIsBankSelect && !candidateMaySkip && !shadow.PrecededBySkipInstruction(index)) {
    if (hasIntervening) output.Add(intervening);
    scanner.ReadRestOfLine();
    output.Add(InstructionLine("MOVLB", scanner.Token()));
    return candidate + 1;
  }
  output.Add(bankSelect);
  return index + 1;
}

// One pass over the whole source. An empty source reads past its end at once, which throws.
void Sweep(const TStringList& input, TStringList& output, const SweepRules& rules) {
  output.Reserve(input.Count(), input.CharCount());  // a sweep never adds a line
  SkipShadow shadow(input.Count(), [&input](std::size_t i) -> std::string_view { return input.Get(i); });
  Scanner scanner;
  std::size_t index = 0;
  std::string current;  // one buffer for every line's upper-cased text
  do {
    UpperAsciiInto(input.Get(index), current);
    if (FirstTokenIs(scanner, current, InlineBlockStart)) {
      index = CopyBlock(scanner, input, index, output);
    } else if (scanner.Token() == "MOVLB") {
      index = HandleBankSelect(scanner, input, index, current, rules, shadow, output);
    } else {
      output.Add(current);
      ++index;
    }
  } while (index < input.Count());
}

// The sweep's result becomes the next input; the output starts empty again.
void MoveBack(TStringList& output, TStringList& input) {
  std::swap(input, output);
  output.Clear();
}

bool WriteSource(const std::string& path, const TStringList& lines) {
  TextFileWriter writer;
  if (!writer.Open(path)) return false;
  for (std::string_view line : lines) writer.WriteLine(line);
  return writer.Commit();
}

bool RemoveBankSelectsOrThrow(const Run& run, Progress& progress) {
  TStringList input;
  TStringList output;
  if (!ReadSourceLines(run.SourceFileName, input)) return false;
  progress.SetMessage("Optimising. Please Wait...");
  Sweep(input, output, SweepRules{true});
  MoveBack(output, input);
  Sweep(input, output, SweepRules{false});
  MoveBack(output, input);
  return WriteSource(run.SourceFileName, input);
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
