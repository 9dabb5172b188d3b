#include "listing/assembly_errors.h"

#include <gtest/gtest.h>

namespace {

TEST(AssemblyErrorsTest, RecognisesErrorLinesAndErrorCountsAboveZero) {
  struct Case {
    const char* line;
    bool error;
  } cases[] = {
      // gpasm's and the classic assembler's error lines; the first word decides, in any case.
      {"Error[113]  : Symbol not previously defined: \"FOO\"", true},
      {"Error[113]   C:\\WORK\\PROG.ASM 12 : Symbol not previously defined (FOO)", true},
      {"ERROR[181]  : Unknown opcode", true},
      {"error[1]", true},
      {"  Error[113] indented", true},
      {"\tError[113] after a tab", true},
      // The summary at the end of the listing.
      {"Errors   :     2", true},
      {"Errors : 1", true},
      {"ERRORS:10", true},
      {"errors   :     0", false},
      {"Errors   :     000", false},
      {"Errors   :", false},
      {"Errors   -     2", false},
      // Warnings, messages and program lines are no errors.
      {"Warning[202]: Argument out of range", false},
      {"Message[302]: Register in operand not in bank 0", false},
      {"Warnings :     0 reported,     0 suppressed", false},
      {"000000 0E01           00004     MOVLW 1 ; Error[113] in a comment", false},
      {"                      00005 ERROR[1] EQU 5", false},
      {"ErrorCount EQU 3", false},
      {"Errors", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(RecordsAssemblyError(c.line), c.error) << "[" << c.line << "]";
}

}  // namespace
