#include "listing/listing_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "listing/listing_reader.h"
#include "listing/listing_test_support.h"
#include "listing/run.h"
#include "listing/symbol_table.h"

namespace {

const std::string ByGpasm =
    "the listing was written by gpasm, not MpasmWin: assemble with MpasmWin /e+ /l+ /x- /w2 /c- /m+ /q";
const std::string ForAnotherFamily =
    "a listing of a program with four-digit addresses (PIC10, PIC12, PIC16): only PIC18 programs can be optimised";

TEST(ForeignListingTest, TellsTheListingsThisProgramCannotReadRight) {
  struct Case {
    const char* line;
    const std::string& cause;
  } cases[] = {
      {"gpasm-1.4.0 #1107 (Jan  1 2021)   prog.S   12-13-2026  11:09:56        PAGE  1", ByGpasm},
      {"gpasm-", ByGpasm},
      {"0000   0000           00005     NOP;@USE@_CALL SUB1", ForAnotherFamily},
      {"03fF   3005           00006     MOVLW 5", ForAnotherFamily},
      {"0000                  00004 START", ForAnotherFamily},
      {"0004   3401 3402 3403 00009     DT 1,2,3", ForAnotherFamily},
      {"0004   ", ForAnotherFamily},
  };
  for (const Case& c : cases) EXPECT_EQ(ForeignListingCause(c.line), c.cause) << "[" << c.line << "]";
  const char* const readable[] = {
      // MpasmWin's heading, behind its form feed; the tidy-up's upper-cased lines.
      "\fgpasm-1.4.0 #1107 (Jan  1 2021)   prog.S   12-13-2026  11:09:56        PAGE  1",
      "GPASM-1.4.0 #1107",
      " gpasm-",
      // The PIC18's lines.
      "000000 0000           00002     NOP;@USE@_CALL SUB1",
      "0000A2 D7FF           00003 DONE BRA DONE",
      "  00000004            00004 SUB1 EQU $",
      "                      00006     END",
      "300000 FF             00012     CONFIG OSC = HS",
      // The memory usage map of a listing without a symbol table.
      "0000 : XXXXXXXXXXXXXXXX XXXXXXXXXXXXXXXX XXXXXXXXXXXXXXXX XXXXXXXXXXXXXXXX",
      "LOC    OBJECT CODE    LINE  SOURCE TEXT",
      "Error[113]  : Symbol not previously defined",
      "0000  ",
      "",
  };
  for (const char* line : readable) EXPECT_EQ(ForeignListingCause(line), "") << "[" << line << "]";
}

// The fixture is the run state the check looks at.
class CheckListingTest : public ::testing::Test, protected Run {
 protected:
  bool CheckListing() { return ::CheckListing(*this); }
  const RunFailure& LastFailure() const { return Failure; }
  TestTempDir dir_;
};

TEST_F(CheckListingTest, NamesTheListingAndTheFirstErrorLine) {
  ListingFileName = dir_.Write("PROG.LST",
                               "                      00001  LIST P=18F452\r\n"
                               "Error[113]  : Symbol not previously defined: \"FOO\"   \r\n"
                               "000000 0E00           00003     MOVLW FOO\n"
                               "Error[181]  : Unknown opcode: \"BADOP\"\n"
                               "SYMBOL TABLE\n"
                               "Errors   :     2\n");
  EXPECT_FALSE(CheckListing());
  EXPECT_EQ(LastFailure().file, ListingFileName);
  EXPECT_EQ(LastFailure().cause, "the assembly failed: Error[113]  : Symbol not previously defined: \"FOO\"");
}

// A listing gpasm wrote itself is refused whatever else it holds; only the program part is
// looked at: a symbol named with four hex digits is no address.
TEST_F(CheckListingTest, RefusesAListingItCannotReadRightBeforeItsErrors) {
  ListingFileName = dir_.Write("PROG.LST",
                               "gpasm-1.4.0 #1107 (Jan  1 2021)   prog.S   12-13-2026  11:09:56        PAGE  1\n"
                               "Error[113]  : Symbol not previously defined: \"FOO\"\n"
                               "000000 0E00           00003     MOVLW FOO\n"
                               "SYMBOL TABLE\n"
                               "Errors   :     1\n");
  EXPECT_FALSE(CheckListing());
  EXPECT_EQ(FailureLine(LastFailure()), "velkar-optimiser: " + ListingFileName + ": " + ByGpasm);
  // The line that tells is not the cause: a line cut to its address and blanks tells too.
  ListingFileName = dir_.Write("PROG.LST", "0004   \nSYMBOL TABLE\n");
  EXPECT_FALSE(CheckListing());
  EXPECT_EQ(LastFailure().cause, ForAnotherFamily);

  ListingFileName = dir_.Write("PROG.LST",
                               "\fgpasm-1.4.0 #1107 (Jan  1 2021)   prog.S   12-13-2026  11:09:56        PAGE  1\n"
                               "000000 0E00           00003     MOVLW FACE\n"
                               "SYMBOL TABLE\n"
                               "  LABEL                             VALUE\n"
                               "FACE                              00000004\n"
                               "0000   : a line after the table\n"
                               "Errors   :     0\n");
  EXPECT_TRUE(CheckListing()) << FailureLine(LastFailure());
}

TEST_F(CheckListingTest, TheLastLineCountsEvenWithoutALineFeed) {
  ListingFileName = dir_.Write("PROG.LST", "SYMBOL TABLE\nErrors   :     1");
  EXPECT_FALSE(CheckListing());
  EXPECT_EQ(LastFailure().cause, "the assembly failed: Errors   :     1");
}

TEST_F(CheckListingTest, AcceptsACleanListingAndSaysWhyItCannotRead) {
  ListingFileName = dir_.Write("PROG.LST", "000000 0E01 00001 MOVLW 1\nErrors   :     0\nWarnings :     1 reported\n");
  EXPECT_TRUE(CheckListing());
  EXPECT_FALSE(LastFailure().Noted());

  ListingFileName = dir_.File("MISSING.LST");
  EXPECT_FALSE(CheckListing());
  EXPECT_EQ(FailureLine(LastFailure()), "velkar-optimiser: " + ListingFileName + ": cannot open: No such file or directory");
  ListingFileName = dir_.Path();
  EXPECT_FALSE(CheckListing());
  EXPECT_EQ(LastFailure().cause, "cannot open: Is a directory");
}

// The first stage reads its listing once: the check's pass over the file gathers the symbol
// table and the program lines too, and the readers take them from it.
TEST_F(CheckListingTest, TheReadersTakeWhatTheChecksPassGathered) {
  ListingFileName = dir_.Write("PROG.LST",
                               "000000 0E01           00001     movlw 1\n"
                               "SYMBOL TABLE\n"
                               "  LABEL   VALUE\n"
                               "START   00000000\n"
                               "Errors   :     0\n");
  ASSERT_TRUE(CheckListing());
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
