#pragma once
// The PIC18 instruction words of the jumps, calls and bit tests, read back from the object code
// the assembler listed: where a jump goes and what a bit test tests, whatever expressions the
// source wrote them with.
#include <cstdint>
#include <optional>
#include <span>

// An instruction's words as the listing gives them.
using Words = std::span<const std::uint16_t>;

enum class JumpKind : std::uint8_t { Call, RelativeCall, Goto, Bra, ConditionalBranch };

struct DecodedJump {
  JumpKind kind;
  std::int64_t target;  // program-memory byte address
  bool fast = false;    // CALL ...,FAST: the return restores W, STATUS and BSR from their shadows
};

// The jump or call at `address` whose words are `words`; nothing for any other instruction.
std::optional<DecodedJump> DecodeJump(std::int32_t address, Words words);

struct DecodedBitTest {
  bool skipIfSet;  // BTFSS: the next instruction is skipped when the bit is set
  int bit;
  std::uint8_t file;  // the 8-bit file address
  bool banked;        // a = 1: the bank BSR selects; a = 0: the access bank
};

std::optional<DecodedBitTest> DecodeBitTest(Words words);

// Whether the instruction writes the register at `address` (12 bits): MOVFF to it, or any
// instruction that writes a file register, through the access bank for a special function
// register.
bool WritesRegister(Words words, std::uint16_t address);

// Whether the instruction writes PCL (0xFF9): a computed jump, through PCLATH and PCLATU.
bool WritesPcl(Words words);

// Whether the instruction writes TOSU, TOSH or TOSL: the return address on top of the stack.
bool WritesReturnAddress(Words words);

// Whether the instruction is a CALL or an RCALL.
bool IsCall(Words words);

// Whether the instruction may skip the next one: the bit tests, the compares, TSTFSZ and the
// increments and decrements that skip.
bool IsSkipInstruction(Words words);

// Whether the instruction never goes on to the next one: GOTO, BRA, RETURN, RETLW, RETFIE.
bool EndsTheWay(std::int32_t address, Words words);

// Whether the instruction may stand in a table that a computed jump indexes: a jump or call,
// a RETLW, a RETURN or a NOP.
bool IsTableEntry(std::int32_t address, Words words);

// STATUS in the access bank, as a bit test's 8-bit file address names it with a = 0.
constexpr std::uint8_t StatusAccessAddress = 0xD8;
