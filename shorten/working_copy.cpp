#include "shorten/working_copy.h"

#include <cstdio>

#include "listing/compiler_markers.h"
#include "listing/scanner.h"

namespace {

std::string_view TrimEnd(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

std::string UserCode(const ProgramFacts& facts, std::size_t line) {
  const std::string_view code = TrimEnd(facts.Text(line).substr(0, facts.fields[line].commentAt));
  return facts.MnemonicIs(line, "LIST") ? ListedSymbolTable(code) : std::string(code);
}

std::string Hex2(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "H'%02X'", value & 0xFF);
  return text;
}

std::string PlaceholderText(const Candidate& candidate, bool statusDefined) {
  switch (candidate.written) {
    case WrittenForm::Call:
    case WrittenForm::RelativeCall:
      return "    " + std::string(CallPlaceholder) + " " + candidate.label;
    case WrittenForm::Goto:
    case WrittenForm::Bra:
      return "    " + std::string(JumpPlaceholder) + " " + candidate.label;
    case WrittenForm::SkipAndGoto:
    case WrittenForm::SkipAndBra:
      break;
  }
  // BTFSC skips the jump when the bit is clear: the pair jumps when it is set.
  const DecodedBitTest& test = candidate.test;
  const bool status = statusDefined && test.file == StatusAccessAddress && !test.banked;
  return "    " + std::string(BitTestPlaceholder) + " " + (test.skipIfSet ? "0" : "1") + "," +
         (status ? std::string("STATUS") : Hex2(test.file)) + "," + std::to_string(test.bit) + "," + candidate.label +
         "," + (test.banked ? "1" : "0");
}

bool NeedsGuard(const ProgramFacts& facts, std::size_t line) {
  return facts.MnemonicIs(line, "MOVLB") || facts.MnemonicIs(line, "BTFSC") || facts.MnemonicIs(line, "BTFSS");
}

}  // namespace

bool MayBeAListDirective(std::string_view line) {
  for (std::size_t at = line.find_first_of("Ll"); at != std::string_view::npos; at = line.find_first_of("Ll", at + 1))
    if (StartsWithUpperCased(line.substr(at), "LIST")) return true;
  return false;
}

std::string ListedSymbolTable(std::string_view line) {
  const SourceLineFields fields = SplitSourceLine(line);
  if (!EqualsUpperCased(fields.Mnemonic(line), "LIST")) return std::string(line);
  std::string operands;
  for (std::string_view rest = fields.Operands(line); !rest.empty(); rest = OperandsAfterFirst(rest)) {
    const std::string_view item = FirstOperand(rest);
    std::string squeezed;
    for (const char c : item)
      if (c != ' ' && c != '\t') squeezed += UpperAscii(c);
    if (squeezed != "ST=OFF") operands += (operands.empty() ? "" : ", ") + std::string(item);
  }
  return std::string(line.substr(0, fields.operandsAt)) + operands +
         std::string(line.substr(fields.operandsAt + fields.operandsSize));
}

std::vector<WorkLine> MakeWorkingCopy(const ProgramFacts& facts, const std::vector<Candidate>& candidates,
                                      const std::vector<std::string>& kept, bool statusDefined,
                                      const std::vector<std::string>& preamble) {
  std::vector<std::size_t> candidateAt(facts.lines.size(), std::string::npos);
  std::vector<bool> jumpOfAPair(facts.lines.size(), false);
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    if (!candidates[c].Converted()) continue;
    candidateAt[candidates[c].line] = c;
    if (candidates[c].jumpLine != candidates[c].line) jumpOfAPair[candidates[c].jumpLine] = true;
  }
  std::vector<WorkLine> work;
  work.reserve(facts.lines.size() + 16);
  for (const std::string& line : preamble) work.push_back({WorkLineKind::Preamble, 0, 0, line});
  for (std::size_t i = 0; i < facts.lines.size(); ++i) {
    if (jumpOfAPair[i]) continue;
    const std::size_t c = candidateAt[i];
    if (c == std::string::npos) {
      work.push_back({WorkLineKind::User, i, 0, UserCode(facts, i)});
      if (!kept[i].empty() && NeedsGuard(facts, i)) work.push_back({WorkLineKind::Guard, i, 0, GuardText});
      continue;
    }
    // A placeholder counts only as its line's first word: its label goes on a line of its own.
    const SourceLineFields& fields = facts.fields[i];
    if (fields.labelSize > 0) work.push_back({WorkLineKind::Label, i, c, std::string(fields.Label(facts.Text(i))) + ":"});
    work.push_back({WorkLineKind::Placeholder, i, c, PlaceholderText(candidates[c], statusDefined)});
  }
  return work;
}

std::string WorkingCopyText(const std::vector<WorkLine>& lines) {
  std::string text;
  for (const WorkLine& line : lines) text.append(line.text).append("\n");
  return text;
}
