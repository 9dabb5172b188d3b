#pragma once
// The instruction lines the passes write: four blanks, the mnemonic in upper case, one blank,
// the operands; no label and no comment of their own.
#include <string>
#include <string_view>

inline std::string InstructionLine(std::string_view mnemonic, std::string_view operands) {
  std::string line;
  line.reserve(4 + mnemonic.size() + 1 + operands.size());
  line.append("    ").append(mnemonic).append(" ").append(operands);
  return line;
}

// A bit test's operands: register, bit number in decimal, and the access suffix ",0" or ",1"
// (nothing for any other access value).
inline std::string BitOperands(std::string_view reg, int bit, int access) {
  std::string operands(reg);
  operands.append(",").append(std::to_string(bit));
  if (access == 0) operands.append(",0");
  if (access == 1) operands.append(",1");
  return operands;
}
