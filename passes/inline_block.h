#pragma once
// A block of the user's own inline assembler in the listing: from a line that holds the start
// marker as a word to the next line that holds the end marker, or to the end of the listing.
// Its lines are written as they stand and never optimised.
#include <cstdint>
#include <string_view>

#include "listing/compiler_markers.h"
#include "listing/program_lines.h"
#include "listing/scanner.h"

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
