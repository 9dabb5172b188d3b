#pragma once
// Facts of the PIC18 instruction set that the rewriting passes rely on.
#include <cstdint>
#include <string_view>

// One instruction word is 2 bytes; a placeholder is one word.
constexpr std::int32_t WordBytes = 2;

// The high-priority interrupt vector: the words below it are the reset vector's.
constexpr std::int64_t HighInterruptVector = 0x08;

// The real reach of the relative instructions, as label address minus instruction address in
// bytes (the offset counts words from the instruction after it).
constexpr std::int64_t BraReachBack = -2046;      // RCALL and BRA: -1024 words
constexpr std::int64_t BraReachForward = 2048;    // +1023 words
constexpr std::int64_t BranchReachBack = -254;    // BC ... BNN: -128 words
constexpr std::int64_t BranchReachForward = 256;  // +127 words

// The limits the forms are chosen by, well inside that reach, because the final addresses are
// not known when the forms are chosen. A fold of a skip and a BRA measures from the BRA line
// and must stay below the conditional branches' limit.
constexpr std::int64_t RelativeCallOrJumpLimit = 1020;
constexpr std::int64_t ConditionalBranchLimit = 120;
constexpr std::int64_t SkipAndBraLimit = 1023;

// The register whose bits have conditional branches of their own.
constexpr std::string_view StatusRegister = "STATUS";

// A bit test's access operand tells which register its file address names: 0 (ACCESS), or
// none at all, the access bank, where STATUS lies at 0xFD8; 1 (BANKED) the register at the
// same address in the bank BSR selects, which the conditional branches do not test.
enum class BankOperand : std::uint8_t { AccessBank, BankedOrUnknown };
// Whether a bit test on `reg` with that access operand tests STATUS itself: only then does
// a conditional branch (BZ, BNC, ...) test the same bit.
constexpr bool TestsStatus(std::string_view reg, BankOperand bank) {
  return reg == StatusRegister && bank == BankOperand::AccessBank;
}
constexpr int DigitCarryBit = 1;  // no branch of its own: written as a skip and a BRA

// The conditional branch that jumps when STATUS bit `bit` is set (or clear): C, Z, OV, N.
// Empty for the digit carry and for bits without a branch.
constexpr std::string_view BranchOnStatusBit(int bit, bool whenSet) {
  switch (bit) {
    case 0: return whenSet ? "BC" : "BNC";
    case 2: return whenSet ? "BZ" : "BNZ";
    case 3: return whenSet ? "BOV" : "BNOV";
    case 4: return whenSet ? "BN" : "BNN";
    default: return "";
  }
}
constexpr bool HasBranchOfItsOwn(int bit) { return !BranchOnStatusBit(bit, true).empty(); }

// Whether `mnemonic` (upper case) is one of the conditional branches BZ ... BNN.
constexpr bool IsConditionalBranch(std::string_view mnemonic) {
  for (int bit = 0; bit < 8; ++bit)
    if (HasBranchOfItsOwn(bit) && (mnemonic == BranchOnStatusBit(bit, true) || mnemonic == BranchOnStatusBit(bit, false)))
      return true;
  return false;
}

// The instructions that may skip the next instruction, and the assembler's skip mnemonics
// for the STATUS bits (SKPZ is BTFSS STATUS,Z and so on).
constexpr std::string_view SkipMnemonics[] = {"BTFSC",  "BTFSS",  "CPFSEQ", "CPFSGT", "CPFSLT", "DECFSZ",
                                              "DCFSNZ", "INCFSZ", "INFSNZ", "TSTFSZ", "SKPC",   "SKPNC",
                                              "SKPZ",   "SKPNZ",  "SKPDC",  "SKPNDC", "SKPOV",  "SKPNOV",
                                              "SKPN",   "SKPNN"};
// The bit tests: BTFSC skips when the bit is clear, BTFSS when it is set.
constexpr std::string_view SkipIfClear = "BTFSC";
constexpr std::string_view SkipIfSet = "BTFSS";

// The PIC18 instructions, with the extended set's and the assembler's skip mnemonics: in column
// 1 of a source line each is taken as the instruction, not as a label.
constexpr std::string_view Pic18Instructions[] = {
    "ADDWF",  "ADDWFC",  "ANDWF",   "CLRF",    "COMF",    "CPFSEQ",  "CPFSGT",  "CPFSLT",  "DECF",   "DECFSZ",
    "DCFSNZ", "INCF",    "INCFSZ",  "INFSNZ",  "IORWF",   "MOVF",    "MOVFF",   "MOVWF",   "MULWF",  "NEGF",
    "RLCF",   "RLNCF",   "RRCF",    "RRNCF",   "SETF",    "SUBFWB",  "SUBWF",   "SUBWFB",  "SWAPF",  "TSTFSZ",
    "XORWF",  "BCF",     "BSF",     "BTFSC",   "BTFSS",   "BTG",     "BC",      "BN",      "BNC",    "BNN",
    "BNOV",   "BNZ",     "BOV",     "BRA",     "BZ",      "CALL",    "CLRWDT",  "DAW",     "GOTO",   "NOP",
    "POP",    "PUSH",    "RCALL",   "RESET",   "RETFIE",  "RETURN",  "SLEEP",   "ADDLW",   "ANDLW",  "IORLW",
    "LFSR",   "MOVLB",   "MOVLW",   "MULLW",   "RETLW",   "SUBLW",   "XORLW",   "TBLRD*",  "TBLRD*+", "TBLRD*-",
    "TBLRD+*", "TBLWT*", "TBLWT*+", "TBLWT*-", "TBLWT+*", "ADDFSR",  "ADDULNK", "CALLW",   "MOVSF",  "MOVSS",
    "PUSHL",  "SUBFSR",  "SUBULNK", "SKPC",    "SKPNC",   "SKPZ",    "SKPNZ",   "SKPDC",   "SKPNDC", "SKPOV",
    "SKPNOV", "SKPN",    "SKPNN",
};
