#pragma once
// A PIC18 skip instruction (BTFSC, DECFSZ, ...) skips exactly the one instruction that follows
// it. A pass that folds, drops or splits that instruction changes what the skip skips, so the
// rewriting passes ask first whether a line stands in the shadow of a skip.
#include <array>
#include <cstddef>
#include <string>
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
// skip instruction: whether the nearest earlier line that is not passed over is one. A line
// is classified only when an answer needs it: the newest lines wait unclassified, and the
// answer mostly comes from the newest of them.
class SkipShadow {
 public:
  bool OverNextLine() {
    Settle();
    return overOldest_;
  }
  void Pass(std::string_view line) {
    if (count_ == Waiting) Settle();
    waiting_[count_++].assign(line);
  }

 private:
  static constexpr std::size_t Waiting = 16;
  // Classifies the waiting lines from the newest back to the first that is not passed over.
  void Settle() {
    for (std::size_t k = count_; k-- > 0;) {
      const SkipLineKind kind = ClassifySkipLine(waiting_[k]);
      if (kind == SkipLineKind::PassedOver) continue;
      overOldest_ = kind == SkipLineKind::SkipInstruction;
      break;
    }
    count_ = 0;
  }

  std::array<std::string, Waiting> waiting_;
  std::size_t count_ = 0;
  bool overOldest_ = false;  // the answer for the line before the oldest waiting one
};
