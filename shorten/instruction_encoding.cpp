#include "shorten/instruction_encoding.h"

namespace {

constexpr std::uint16_t PclAddress = 0xFF9;
constexpr std::uint16_t ToslAddress = 0xFFD;
constexpr std::uint16_t ToshAddress = 0xFFE;
constexpr std::uint16_t TosuAddress = 0xFFF;

// A two-word instruction's second word begins with 1111; its 12 bits are the high part.
bool SecondWord(std::uint16_t word) { return (word & 0xF000) == 0xF000; }

std::int64_t LongTarget(Words words) {
  return ((static_cast<std::int64_t>(words[1] & 0x0FFF) << 8) | (words[0] & 0x00FF)) * 2;
}

// The signed offset in words of a relative jump's `bits`-bit field, from the next instruction.
std::int64_t RelativeTarget(std::int32_t address, std::uint16_t word, int bits) {
  std::int64_t offset = word & ((1 << bits) - 1);
  if (offset & (1 << (bits - 1))) offset -= 1 << bits;
  return static_cast<std::int64_t>(address) + 2 + 2 * offset;
}

}  // namespace

std::optional<DecodedJump> DecodeJump(std::int32_t address, Words words) {
  if (words.empty() || address < 0) return std::nullopt;
  const std::uint16_t first = words[0];
  if ((first & 0xFE00) == 0xEC00 && words.size() >= 2 && SecondWord(words[1]))
    return DecodedJump{JumpKind::Call, LongTarget(words), (first & 0x0100) != 0};
  if ((first & 0xFF00) == 0xEF00 && words.size() >= 2 && SecondWord(words[1]))
    return DecodedJump{JumpKind::Goto, LongTarget(words)};
  if ((first & 0xF800) == 0xD000) return DecodedJump{JumpKind::Bra, RelativeTarget(address, first, 11)};
  if ((first & 0xF800) == 0xD800) return DecodedJump{JumpKind::RelativeCall, RelativeTarget(address, first, 11)};
  if ((first & 0xF800) == 0xE000) return DecodedJump{JumpKind::ConditionalBranch, RelativeTarget(address, first, 8)};
  return std::nullopt;
}

std::optional<DecodedBitTest> DecodeBitTest(Words words) {
  if (words.size() != 1) return std::nullopt;
  const std::uint16_t word = words[0];
  const std::uint16_t opcode = word & 0xF000;
  if (opcode != 0xA000 && opcode != 0xB000) return std::nullopt;
  return DecodedBitTest{opcode == 0xA000, (word >> 9) & 7, static_cast<std::uint8_t>(word & 0xFF), (word & 0x0100) != 0};
}

bool WritesRegister(Words words, std::uint16_t address) {
  if (words.empty()) return false;
  const std::uint16_t word = words[0];
  // MOVFF source, destination: the destination is the second word's 12 bits.
  if ((word & 0xF000) == 0xC000) return words.size() >= 2 && (words[1] & 0x0FFF) == address;
  // The other instructions reach a special function register through the access bank.
  const bool access = (word & 0x0100) == 0;
  if (!access || address < 0xF00 || (word & 0x00FF) != (address & 0x00FF)) return false;
  // BTG, BSF and BCF (0111, 1000, 1001) change a bit of the register.
  const std::uint16_t nibble = word >> 12;
  if (nibble >= 0x7 && nibble <= 0x9) return true;
  // The byte-oriented instructions by their six-bit opcode: SETF, CLRF, NEGF and MOVWF (0x1A,
  // 0x1B) write the register whole; 0x01 and 0x04 to 0x17 (DECF, ADDWF, MOVF...) write it back
  // when d = 1; MULWF (0x00) and the compares and tests (0x18, 0x19) never write it. 0x02 and
  // 0x03 are the literal instructions (MOVLW 0xF9 names no register).
  const std::uint16_t opcode = word >> 10;
  if (opcode == 0x1A || opcode == 0x1B) return true;
  return (opcode == 0x01 || (opcode >= 0x04 && opcode <= 0x17)) && (word & 0x0200) != 0;
}

bool WritesPcl(Words words) { return WritesRegister(words, PclAddress); }

bool WritesReturnAddress(Words words) {
  return WritesRegister(words, TosuAddress) || WritesRegister(words, ToshAddress) || WritesRegister(words, ToslAddress);
}

bool IsCall(Words words) {
  if (words.empty()) return false;
  return (words[0] & 0xFE00) == 0xEC00 || (words[0] & 0xF800) == 0xD800;  // CALL, RCALL
}

bool IsSkipInstruction(Words words) {
  if (words.empty()) return false;
  const std::uint16_t word = words[0];
  const std::uint16_t nibble = word >> 12;
  if (nibble == 0xA || nibble == 0xB) return true;  // BTFSS, BTFSC
  const std::uint16_t opcode = word >> 10;
  // DECFSZ, INCFSZ, INFSNZ, DCFSNZ; CPFSLT, CPFSEQ (0x18); CPFSGT, TSTFSZ (0x19).
  return opcode == 0x0B || opcode == 0x0F || opcode == 0x12 || opcode == 0x13 || opcode == 0x18 || opcode == 0x19;
}

namespace {

bool IsReturn(std::uint16_t word) {
  return word == 0x0012 || word == 0x0013 || word == 0x0010 || word == 0x0011 || (word & 0xFF00) == 0x0C00;
}

}  // namespace

bool EndsTheWay(std::int32_t address, Words words) {
  if (words.empty()) return false;
  if (IsReturn(words[0])) return true;
  const std::optional<DecodedJump> jump = DecodeJump(address, words);
  return jump && (jump->kind == JumpKind::Goto || jump->kind == JumpKind::Bra);
}

bool IsTableEntry(std::int32_t address, Words words) {
  if (words.empty()) return false;
  if (IsReturn(words[0]) || words[0] == 0x0000) return true;
  const std::optional<DecodedJump> jump = DecodeJump(address, words);
  return jump && jump->kind != JumpKind::ConditionalBranch;
}
