#include "passes/skip_instruction.h"

#include "listing/scanner.h"
#include "passes/pic18.h"

namespace {

// Blanks, tabs and control characters all part words: a source line may indent with tabs, and
// a skip taken for a label would let a pass change the instruction it skips.
bool PartsWords(char c) { return static_cast<unsigned char>(c) < 33; }

bool IsSkipMnemonic(std::string_view word) {
  // Every line of a source is classified; most words are too short or too long to be one.
  if (word.size() < 4 || word.size() > 6) return false;
  for (std::string_view mnemonic : SkipMnemonics)
    if (EqualsUpperCased(word, mnemonic)) return true;
  return false;
}

}  // namespace

SkipLineKind ClassifySkipLine(std::string_view text) {
  text = text.substr(0, CommentStart(text));
  std::size_t words = 0;
  bool holdsEqu = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && PartsWords(text[pos])) ++pos;
    std::size_t end = pos;
    while (end < text.size() && !PartsWords(text[end])) ++end;
    if (end == pos) break;
    const std::string_view word = text.substr(pos, end - pos);
    ++words;
    // A skip mnemonic decides before anything else: in doubt a line counts as a skip, which
    // only ever keeps code as it was.
    if (IsSkipMnemonic(word)) return SkipLineKind::SkipInstruction;
    if (EqualsUpperCased(word, "EQU")) holdsEqu = true;
    pos = end;
  }
  // None of these assembles to an instruction a skip could be aimed at; a single word is a
  // label (or an operand-less instruction, none of which skips).
  if (words <= 1 || holdsEqu) return SkipLineKind::PassedOver;
  return SkipLineKind::OtherLine;
}
