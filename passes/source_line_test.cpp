#include "passes/source_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SourceLineTest, SplitsLabelMnemonicOperandsAndComment) {
  struct Case {
    const char* line;
    const char* label;
    const char* mnemonic;
    const char* operands;
    const char* comment;
  } cases[] = {
      {"Loop\tcall\tSub ; go", "Loop", "call", "Sub", "; go"},
      {"Loop: call Sub", "Loop", "call", "Sub", ""},
      {"  Loop:  call Sub", "Loop", "call", "Sub", ""},
      {"\tcall Sub, FAST\t", "", "call", "Sub, FAST", ""},
      {"Start:", "Start", "", "", ""},
      {"Start", "Start", "", "", ""},
      // In column 1 an instruction or a directive is no label (the assembler warns).
      {"GOTO Start", "", "GOTO", "Start", ""},
      {"ORG 00H", "", "ORG", "00H", ""},
      {"processor 18f4550", "", "processor", "18f4550", ""},
      {"#include <p18f452.inc>", "", "#include", "<p18f452.inc>", ""},
      {"X EQU 5 ; five", "X", "EQU", "5", "; five"},
      // Quoted text holds no comment.
      {"\tmovlw ';' ; semicolon", "", "movlw", "';'", "; semicolon"},
      {"\tdt \"a;b\", 'c'", "", "dt", "\"a;b\", 'c'", ""},
      {"; only a comment", "", "", "", "; only a comment"},
      {"", "", "", "", ""},
      {"   \t ", "", "", "", ""},
      // An indented word is the mnemonic: an instruction, a directive or a macro's name.
      {"  mymacro 1, 2", "", "mymacro", "1, 2", ""},
  };
  for (const Case& c : cases) {
    const std::string line = c.line;
    const SourceLineFields fields = SplitSourceLine(line);
    EXPECT_EQ(fields.Label(line), c.label) << c.line;
    EXPECT_EQ(fields.Mnemonic(line), c.mnemonic) << c.line;
    EXPECT_EQ(fields.Operands(line), c.operands) << c.line;
    EXPECT_EQ(fields.Comment(line), c.comment) << c.line;
  }
}

}  // namespace
