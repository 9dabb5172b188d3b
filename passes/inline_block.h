#pragma once
// A block of the user's own inline assembler in the listing: from a line that holds the start
// marker as a word to the next line that holds the end marker, or to the end of the listing.
// Its lines are written as they stand and never optimised.
#include <cstdint>
#include <string_view>

#include "listing/compiler_markers.h"
#include "listing/program_lines.h"
#include "listing/scanner.h"
#include "listing/text_file.h"

inline bool StartsInlineBlock(std::string_view sourceText) { return FindWord(InlineBlockStart, sourceText) != 0; }

struct InlineBlockWalk {
  std::uint32_t next;  // the index of the line after the block
  bool closed;         // the end marker's line was found (at next - 1)
};

// Walks the block whose start line is `start`, handing each line inside it to `inner(index,
// sourceText)`. The line after the start line is always read, so a block that starts on the
// last line reads past the listing, which throws.
template <typename InnerLine>
InlineBlockWalk WalkInlineBlock(Scanner& scanner, const ProgramLines& listingLines, std::uint32_t lineCount,
                               std::uint32_t start, InnerLine inner) {
  std::uint32_t index = start + 1;
  while (true) {
    scanner.LoadSourceText(listingLines, index);
    if (FindWord(InlineBlockEnd, scanner.Line()) != 0) return {index + 1, true};
    inner(index, scanner.Line());
    ++index;
    if (index >= lineCount) return {index, false};
  }
}

// Passes a source on without the marker lines of its inline-assembler blocks, as the second
// stage writes it: a line that holds the start marker as a word, and the next line that holds
// the end marker, go; the lines between stay as they are.
class WithoutInlineBlockMarkers : public LineSink {
 public:
  explicit WithoutInlineBlockMarkers(LineSink& out) : out_(out) {}
  void WriteLine(std::string_view line) override {
    if (!inBlock_ && StartsInlineBlock(line)) {
      inBlock_ = true;
      return;
    }
    if (inBlock_ && FindWord(InlineBlockEnd, line) != 0) {
      inBlock_ = false;
      return;
    }
    out_.WriteLine(line);
  }

 private:
  LineSink& out_;
  bool inBlock_ = false;
};
