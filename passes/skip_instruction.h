#pragma once
// A PIC18 skip instruction (BTFSC, DECFSZ, ...) skips exactly the one instruction that follows
// it. A pass that folds, drops or splits that instruction changes what the skip skips, so the
// rewriting passes ask first whether a line stands in the shadow of a skip.
#include <string_view>

// How a line counts when looking back for the instruction before another one.
enum class SkipLineKind {
  PassedOver,       // empty, comment only, an EQU, or a single word (a bare label)
  SkipInstruction,  // its words before any ';' include a skip mnemonic
  OtherLine,        // anything else: an instruction that skips nothing, a directive, ...
};

// Words are runs between blanks and tabs, taken before the first ';' and compared upper-cased.
SkipLineKind ClassifySkipLine(std::string_view text);

// Follows lines in their order and tells whether the next line stands in the shadow of a
// skip instruction: whether the nearest earlier line that is not passed over is one.
class SkipShadow {
 public:
  bool OverNextLine() const { return overNextLine_; }
  void Pass(std::string_view line) {
    const SkipLineKind kind = ClassifySkipLine(line);
    if (kind != SkipLineKind::PassedOver) overNextLine_ = kind == SkipLineKind::SkipInstruction;
  }

 private:
  bool overNextLine_ = false;
};
