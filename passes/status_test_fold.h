#pragma once
// A skip on a STATUS bit directly followed by a BRA is one conditional branch on the opposite
// condition: BTFSC STATUS,2 + BRA L branches when Z is set, as BZ L does, in one word less.
// These are the rules of that fold that do not depend on distance, for both passes that make
// it: the second stage's, from the new listing's distances, and the call and jump shortening
// with -r at level 3, from the final addresses.
#include <cstdint>
#include <optional>
#include <string>

#include "listing/program_lines.h"
#include "listing/scanner.h"
#include "listing/text_file.h"

// A pair that may be folded: the skip line and the BRA line after it.
struct StatusTestPair {
  bool skipIfSet;       // BTFSS: the BRA is taken when the bit is clear
  int bit;              // 0 to 4: a bit with a branch of its own, or the digit carry
  std::string label;    // the BRA's operand, whole
  std::int32_t braAddress;  // the BRA line's listing address
};

// The scanner holds the line at `index`, whose first token (read) is BTFSC or BTFSS
// (`skipIfSet` for BTFSS). Gives the pair when its skip tests bit 0 to 4 of STATUS itself in
// the access bank, written as one digit, the next listing line is a BRA, and the skip does not
// stand in the shadow of an earlier skip: one conditional branch in place of two instructions
// would change what the earlier skip skips. The scanner then holds the BRA line. Reading the
// line after the last one throws std::out_of_range, as reading past a listing does; a skip on
// another register is settled before the next line is read.
std::optional<StatusTestPair> ReadStatusTestPair(Scanner& scanner, const ProgramLines& lines, std::uint32_t index,
                                                 bool skipIfSet);

// Writes the fold of `pair`: its conditional branch, or for the digit carry, which has none,
// the pair again in its canonical form. Returns the bytes it removed (2, or 0).
int WriteFoldedPair(LineSink& out, const StatusTestPair& pair);
