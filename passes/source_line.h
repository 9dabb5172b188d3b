#pragma once
// The fields of an assembler source line as the assembler reads them: an optional label, the
// mnemonic (an instruction, a directive or a macro's name), its operands and a comment.
//
// A word in column 1 is a label unless it is an instruction or a directive (which the
// assembler takes, with a warning); a word that ends in a colon is a label wherever it stands.
// The comment begins at the first ';' outside quoted text.
#include <cstddef>
#include <string_view>

struct SourceLineFields {
  // Offsets into the line and lengths; a field that is absent has length 0.
  std::size_t labelAt = 0, labelSize = 0;        // the label, without its colon
  std::size_t mnemonicAt = 0, mnemonicSize = 0;
  std::size_t operandsAt = 0, operandsSize = 0;  // blanks at either end left out
  std::size_t commentAt = std::string_view::npos;  // the ';', npos when none

  std::string_view Label(std::string_view line) const { return line.substr(labelAt, labelSize); }
  std::string_view Mnemonic(std::string_view line) const { return line.substr(mnemonicAt, mnemonicSize); }
  std::string_view Operands(std::string_view line) const { return line.substr(operandsAt, operandsSize); }
  std::string_view Comment(std::string_view line) const {
    return commentAt == std::string_view::npos ? std::string_view() : line.substr(commentAt);
  }
};

SourceLineFields SplitSourceLine(std::string_view line);

// Whether `word` (any letter case) is a PIC18 instruction or one of the assembler's
// directives: such a word in column 1 is no label.
bool IsInstructionOrDirective(std::string_view word);
