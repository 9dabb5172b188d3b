#include "shorten/way_out.h"

#include <optional>

#include "listing/scanner.h"
#include "passes/pic18.h"

namespace {

// A line as the engine's lines are compared with the working copy's: upper case, blanks and
// tabs as single blanks, none at either end. The engine upper-cases and lists tabs as blanks.
std::string Normal(std::string_view text) {
  std::string normal;
  bool blank = false;
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      blank = !normal.empty();
      continue;
    }
    if (blank) normal += ' ';
    blank = false;
    normal += UpperAscii(c);
  }
  return normal;
}

// Reads a line's characters as Normal gives them, one at a time, without a copy.
class NormalReader {
 public:
  explicit NormalReader(std::string_view text) : text_(text) { SkipBlanks(); }
  // The next character, blanks inside as one blank, '\0' at the end.
  char Next() {
    if (at_ >= text_.size()) return '\0';
    if (IsBlank(text_[at_])) {
      SkipBlanks();
      return at_ < text_.size() ? ' ' : '\0';
    }
    return UpperAscii(text_[at_++]);
  }

 private:
  static bool IsBlank(char c) { return c == ' ' || c == '\t'; }
  void SkipBlanks() {
    while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
  }
  std::string_view text_;
  std::size_t at_ = 0;
};

bool SameNormal(std::string_view a, std::string_view b) {
  NormalReader left(a), right(b);
  for (;;) {
    const char c = left.Next();
    if (c != right.Next()) return false;
    if (c == '\0') return true;
  }
}

// The same instruction, a default access operand ",0" written or not.
std::string WithoutAccessZero(std::string normal) {
  if (normal.size() > 2 && normal.compare(normal.size() - 2, 2, ",0") == 0) normal.resize(normal.size() - 2);
  return normal;
}

// A line of the engine's source; most are only compared with the working copy's, and their
// words are read only where the engine may have written one of its own.
struct EngineWords {
  std::string mnemonic;  // upper case
  std::string operands;  // normalised
};

struct EngineLine {
  std::string_view text;
  std::string Normalised() const { return Normal(text); }
  EngineWords Words() const {
    const std::string normal = Normal(text);
    const std::size_t blank = normal.find(' ');
    return {normal.substr(0, blank), blank == std::string::npos ? std::string() : normal.substr(blank + 1)};
  }
};

std::vector<EngineLine> EngineLines(std::string_view source) {
  std::vector<EngineLine> lines;
  while (!source.empty()) {
    const std::size_t lf = source.find('\n');
    std::string_view line = source.substr(0, lf);
    source.remove_prefix(lf == std::string_view::npos ? source.size() : lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back({line});
  }
  return lines;
}

bool HasLowerCase(std::string_view text) { return text.find_first_of("abcdefghijklmnopqrstuvwxyz") != text.npos; }

std::string InCaseOf(std::string_view mnemonic, std::string_view written) {
  std::string text(mnemonic);
  if (HasLowerCase(written))
    for (char& c : text) c = LowerAscii(c);
  return text;
}

// The user's line with another mnemonic, in the case the user wrote the old one, and, when
// given, other operands; everything else stays where it stood.
std::string WithMnemonic(const ProgramFacts& facts, std::size_t line, std::string_view mnemonic,
                         std::optional<std::string_view> operands = std::nullopt) {
  const std::string_view text = facts.Text(line);
  const SourceLineFields& f = facts.fields[line];
  std::string rewritten(text.substr(0, f.mnemonicAt));
  rewritten += InCaseOf(mnemonic, f.Mnemonic(text));
  rewritten += text.substr(f.mnemonicAt + f.mnemonicSize, f.operandsAt - (f.mnemonicAt + f.mnemonicSize));
  rewritten += operands ? *operands : f.Operands(text);
  rewritten += text.substr(f.operandsAt + f.operandsSize);
  return rewritten;
}

// The comment of a line that goes, kept behind the line that takes its place.
std::string WithCommentOf(std::string line, const ProgramFacts& facts, std::size_t gone) {
  const std::string_view comment = facts.fields[gone].Comment(facts.Text(gone));
  if (comment.empty()) return line;
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  return line + " " + std::string(comment);
}

bool DroppedByTheListingReader(const std::string& normal) {
  if (normal.empty()) return true;
  const std::string word = normal.substr(0, normal.find(' '));
  return (word == "LIST" && word.size() == normal.size()) || word == "NOLIST" || word == "RAM_BANK";
}

class MapBackWalk {
 public:
  MapBackWalk(const ProgramFacts& facts, const std::vector<Candidate>& candidates, const std::vector<WorkLine>& work,
              std::string_view engineSource)
      : facts_(facts), candidates_(candidates), work_(work), engine_(EngineLines(engineSource)) {
    out_.formGot.resize(candidates.size());
    replaced_.resize(facts.lines.size());
    removed_.assign(facts.lines.size(), false);
  }

  ShortenedProgram Walk() {
    for (k_ = 0; k_ < work_.size() && out_.failure.empty(); ++k_) {
      const WorkLine& w = work_[k_];
      if (afterEnd_) continue;  // the assembler reads nothing after END
      switch (w.kind) {
        case WorkLineKind::Label:
        case WorkLineKind::Guard:
        case WorkLineKind::Preamble:
          if (!Take(w.text)) Fail(w.userLine, w.text);
          break;
        case WorkLineKind::Placeholder:
          Placeholder(w);
          break;
        case WorkLineKind::User:
          User(w);
          break;
      }
    }
    if (out_.failure.empty() && !(s_ + 1 == engine_.size() && engine_[s_].Normalised() == "END"))
      out_.failure = "the optimised source holds more than the program's lines";
    if (out_.failure.empty()) Assemble();
    return std::move(out_);
  }

 private:
  const EngineLine* At(std::size_t offset) const {
    return s_ + offset < engine_.size() ? &engine_[s_ + offset] : nullptr;
  }

  bool Take(std::string_view text) {  // the engine's next line, when it is `text` normalised
    if (At(0) == nullptr || !SameNormal(At(0)->text, text)) return false;
    ++s_;
    return true;
  }

  void Fail(std::size_t userLine, std::string_view expected) {
    out_.failure = "line " + std::to_string(userLine + 1) + ": the optimised source holds [" +
                   (At(0) != nullptr ? At(0)->Normalised() : std::string("its end")) + "] where [" + Normal(expected) +
                   "] stood";
  }

  void User(const WorkLine& w) {
    const std::size_t i = w.userLine;
    // The second stage writes a digit-carry pair again with its default access operand.
    const bool same = Take(w.text) || (At(0) != nullptr &&
                                       WithoutAccessZero(At(0)->Normalised()) == WithoutAccessZero(Normal(w.text)) && ++s_);
    if (same) {
      if (facts_.MnemonicIs(i, "END")) afterEnd_ = true;
      return;
    }
    const std::string normal = Normal(w.text);
    if (DroppedByTheListingReader(normal)) return;
    if (facts_.MnemonicIs(i, "MOVLB")) {
      removed_[i] = true;
      out_.bankSelectsDropped.push_back(i);
      return;
    }
    if ((facts_.MnemonicIs(i, "BTFSC") || facts_.MnemonicIs(i, "BTFSS")) && FoldedByTheSecondStage(i)) return;
    Fail(i, w.text);
  }

  // The second stage folds a skip on STATUS and the BRA on the next listed line into one
  // conditional branch.
  bool FoldedByTheSecondStage(std::size_t skip) {
    const EngineLine* branch = At(0);
    if (branch == nullptr) return false;
    const EngineWords words = branch->Words();
    if (!IsConditionalBranch(words.mnemonic)) return false;
    std::size_t next = k_ + 1;
    while (next < work_.size() && work_[next].kind == WorkLineKind::User && SameNormal(work_[next].text, "")) ++next;
    if (next >= work_.size() || work_[next].kind != WorkLineKind::User) return false;
    const std::size_t jump = work_[next].userLine;
    if (!facts_.MnemonicIs(jump, "BRA") || Normal(FirstOperand(facts_.Operands(jump))) != words.operands) return false;
    replaced_[skip] = WithCommentOf(
        WithMnemonic(facts_, skip, words.mnemonic, FirstOperand(facts_.Operands(jump))), facts_, jump);
    removed_[jump] = true;
    out_.pairsFolded.push_back(skip);
    ++s_;
    k_ = next;
    return true;
  }

  void Placeholder(const WorkLine& w) {
    const Candidate& c = candidates_[w.candidate];
    std::string label(c.label);
    UpperAsciiInPlace(label);
    if (At(0) == nullptr) return Fail(w.userLine, w.text);
    const EngineWords first = At(0)->Words();
    switch (c.written) {
      case WrittenForm::Call:
      case WrittenForm::RelativeCall:
        if ((first.mnemonic == "RCALL" || first.mnemonic == "CALL") && first.operands == label)
          return Jump(w.candidate, first.mnemonic);
        return Fail(w.userLine, w.text);
      case WrittenForm::Goto:
      case WrittenForm::Bra:
        if ((first.mnemonic == "BRA" || first.mnemonic == "GOTO") && first.operands == label)
          return Jump(w.candidate, first.mnemonic);
        return Fail(w.userLine, w.text);
      case WrittenForm::SkipAndGoto:
      case WrittenForm::SkipAndBra:
        return BitTest(w, label, first);
    }
  }

  void Jump(std::size_t index, const std::string& mnemonic) {
    const Candidate& c = candidates_[index];
    ++s_;
    if (EqualsUpperCased(WrittenFormName(c.written, false), mnemonic)) return;
    out_.formGot[index] = mnemonic;
    // RCALL takes no second operand: CALL's ",0" goes with the change.
    replaced_[c.line] = WithMnemonic(facts_, c.line, mnemonic, std::string_view(c.label));
  }

  void BitTest(const WorkLine& w, const std::string& label, const EngineWords& first) {
    const Candidate& c = candidates_[w.candidate];
    const std::string writtenJump = c.written == WrittenForm::SkipAndGoto ? "GOTO" : "BRA";
    if (IsConditionalBranch(first.mnemonic) && first.operands == label) {
      ++s_;
      out_.formGot[w.candidate] = first.mnemonic;
      replaced_[c.line] = WithCommentOf(WithMnemonic(facts_, c.line, first.mnemonic, std::string_view(c.label)),
                                        facts_, c.jumpLine);
      removed_[c.jumpLine] = true;
      return;
    }
    // The skip over a jump tests the bit as the user's skip does; a single skip, the opposite.
    const std::string overJump = c.test.skipIfSet ? "BTFSS" : "BTFSC";
    const std::string single = c.test.skipIfSet ? "BTFSC" : "BTFSS";
    if (first.mnemonic == overJump) {
      if (At(1) == nullptr) return Fail(w.userLine, w.text);
      const EngineWords jump = At(1)->Words();
      if ((jump.mnemonic != "BRA" && jump.mnemonic != "GOTO") || jump.operands != label)
        return Fail(w.userLine, w.text);
      s_ += 2;
      if (jump.mnemonic == writtenJump) return;
      out_.formGot[w.candidate] = overJump + " + " + jump.mnemonic;
      replaced_[c.jumpLine] = WithMnemonic(facts_, c.jumpLine, jump.mnemonic);
      return;
    }
    if (first.mnemonic != single) return Fail(w.userLine, w.text);
    ++s_;
    out_.formGot[w.candidate] = single + " (skips one word)";
    replaced_[c.line] = WithCommentOf(WithMnemonic(facts_, c.line, single), facts_, c.jumpLine);
    removed_[c.jumpLine] = true;
  }

  void Assemble() {
    out_.outputLineOf.assign(facts_.lines.size(), std::string::npos);
    for (std::size_t i = 0; i < facts_.lines.size(); ++i) {
      if (removed_[i]) continue;
      out_.outputLineOf[i] = out_.lines.size();
      out_.lines.push_back({replaced_[i] ? *replaced_[i] : facts_.lines[i].text, facts_.lines[i].end});
    }
  }

  const ProgramFacts& facts_;
  const std::vector<Candidate>& candidates_;
  const std::vector<WorkLine>& work_;
  const std::vector<EngineLine> engine_;
  ShortenedProgram out_;
  std::vector<std::optional<std::string>> replaced_;
  std::vector<bool> removed_;
  std::size_t k_ = 0;  // the working copy's line
  std::size_t s_ = 0;  // the engine's line
  bool afterEnd_ = false;
};

}  // namespace

ShortenedProgram MapBack(const ProgramFacts& facts, const std::vector<Candidate>& candidates,
                         const std::vector<WorkLine>& work, std::string_view engineSource) {
  return MapBackWalk(facts, candidates, work, engineSource).Walk();
}
