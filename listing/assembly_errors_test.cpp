#include "listing/assembly_errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "listing/listing_reader.h"
#include "listing/run.h"
#include "listing/symbol_table.h"
#include "listing/listing_test_support.h"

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

// The fixture is the run state the check looks at.
class CheckAssemblyErrorsTest : public ::testing::Test, protected Run {
 protected:
  bool CheckAssemblyErrors() { return ::CheckAssemblyErrors(*this); }
  const RunFailure& LastFailure() const { return Failure; }
  TestTempDir dir_;
};

TEST_F(CheckAssemblyErrorsTest, NamesTheListingAndTheFirstErrorLine) {
  ListingFileName = dir_.Write("PROG.LST",
                               "                      00001  LIST P=18F452\r\n"
                               "Error[113]  : Symbol not previously defined: \"FOO\"   \r\n"
                               "000000 0E00           00003     MOVLW FOO\n"
                               "Error[181]  : Unknown opcode: \"BADOP\"\n"
                               "SYMBOL TABLE\n"
                               "Errors   :     2\n");
  EXPECT_FALSE(CheckAssemblyErrors());
  EXPECT_EQ(LastFailure().file, ListingFileName);
  EXPECT_EQ(LastFailure().cause, "the assembly failed: Error[113]  : Symbol not previously defined: \"FOO\"");
}

TEST_F(CheckAssemblyErrorsTest, TheLastLineCountsEvenWithoutALineFeed) {
  ListingFileName = dir_.Write("PROG.LST", "SYMBOL TABLE\nErrors   :     1");
  EXPECT_FALSE(CheckAssemblyErrors());
  EXPECT_EQ(LastFailure().cause, "the assembly failed: Errors   :     1");
}

TEST_F(CheckAssemblyErrorsTest, AcceptsACleanListingAndSaysWhyItCannotRead) {
  ListingFileName = dir_.Write("PROG.LST", "000000 0E01 00001 MOVLW 1\nErrors   :     0\nWarnings :     1 reported\n");
  EXPECT_TRUE(CheckAssemblyErrors());
  EXPECT_FALSE(LastFailure().Noted());

  ListingFileName = dir_.File("MISSING.LST");
  EXPECT_FALSE(CheckAssemblyErrors());
  EXPECT_EQ(FailureLine(LastFailure()), "velkar-optimiser: " + ListingFileName + ": cannot open: No such file or directory");
  ListingFileName = dir_.Path();
  EXPECT_FALSE(CheckAssemblyErrors());
  EXPECT_EQ(LastFailure().cause, "cannot open: Is a directory");
}

// The first stage reads its listing once: the check's pass over the file gathers the symbol
// table and the program lines too, and the readers take them from it.
TEST_F(CheckAssemblyErrorsTest, TheReadersTakeWhatTheChecksPassGathered) {
  ListingFileName = dir_.Write("PROG.LST",
                               "000000 0E01           00001     movlw 1\n"
                               "SYMBOL TABLE\n"
                               "  LABEL   VALUE\n"
                               "START   00000000\n"
                               "Errors   :     0\n");
  ASSERT_TRUE(CheckAssemblyErrors());
  std::filesystem::remove(ListingFileName);
  ASSERT_TRUE(ReadSymbolTable(*this));
  ASSERT_TRUE(ReadListing(*this));
  EXPECT_EQ(SymbolList.LookupSymbol("START"), 0);
  EXPECT_EQ(ListingLines.Items(), KeptOf({"000000 0E01           00001     MOVLW 1"}));
  // Taken once: the next stage's readers read the listing anew.
  EXPECT_FALSE(ReadSymbolTable(*this));
  EXPECT_EQ(Failure.cause, "cannot open: No such file or directory");
}

}  // namespace
