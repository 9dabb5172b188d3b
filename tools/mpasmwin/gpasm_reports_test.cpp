// gpasm's reports, in the layouts gpasm 1.4 prints them (the lines below are its own output),
// and what MpasmWin shows of them.
#include "tools/mpasmwin/gpasm_reports.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GpasmReportsTest, ReadsGpasmsLayoutsExactly) {
  struct Case {
    const char* gpasmLine;
    const char* shown;  // nullptr: no report
  } cases[] = {
      {"e.S:3:Error[113]   Symbol not previously defined: \"FOO\"",
       "e.S:3: Error[113] Symbol not previously defined: \"FOO\""},
      {"e.S:8:Warning[202] Argument out of range. Least significant bits used. 511 (0x1ff) => 255 (0xff)",
       "e.S:8: Warning[202] Argument out of range. Least significant bits used. 511 (0x1ff) => 255 (0xff)"},
      {"e.S:4:Message[1301] Using default destination of 0 (Access Bank).",
       "e.S:4: Message[1301] Using default destination of 0 (Access Bank)."},
      {"inc/sub.inc:1:Error[113]   Symbol not previously defined: \"BAR_IN_INC\"",
       "inc/sub.inc:1: Error[113] Symbol not previously defined: \"BAR_IN_INC\""},
      // A file name with colons and digits; a text that looks like a report itself.
      {"/tmp/a:1:b/my prog.S:12:Error[101]   ERROR: (x.S:1:Error[101]   y)",
       "/tmp/a:1:b/my prog.S:12: Error[101] ERROR: (x.S:1:Error[101]   y)"},
      {"e.S:7:Error[101]   ", "e.S:7: Error[101] "},
      // No source line to name: the source MpasmWin gave gpasm stands for it.
      {"Error[126]   Argument out of range.", "prog.S: Error[126] Argument out of range."},
      {"Warning[220] Address exceeds maximum range for this processor.",
       "prog.S: Warning[220] Address exceeds maximum range for this processor."},
      // Not gpasm's reports.
      {"Didn't find any processor named: 18F9999", nullptr},
      {"p18f452        p18f458        p18f1220       p18f1230       p18f1320       p18f1330", nullptr},
      {"Error[113]  : Symbol not previously defined: \"FOO\"", nullptr},  // the listing's layout
      {"e.S:3:Error[113]  Symbol not previously defined", nullptr},  // two blanks, not three
      {"e.S:3:Error[13]   Symbol not previously defined", nullptr},
      {"e.S:3:Error[113]Symbol not previously defined", nullptr},
      {"e.S:x:Error[113]   Symbol not previously defined", nullptr},
      {"e.S::Error[113]   Symbol not previously defined", nullptr},
      {":3:Error[113]   Symbol not previously defined", nullptr},
      {"e.S:3:error[113]   Symbol not previously defined", nullptr},
      {"e.S:3:Note[113] Symbol not previously defined", nullptr},
      {"Errors   :     1", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    GpasmReport report;
    const bool parsed = ParseGpasmReport(c.gpasmLine, report);
    EXPECT_EQ(parsed, c.shown != nullptr) << "[" << c.gpasmLine << "]";
    if (parsed && c.shown != nullptr) {
      EXPECT_EQ(FormatGpasmReport(report, "prog.S"), c.shown) << "[" << c.gpasmLine << "]";
    }
  }
}

TEST(GpasmReportsTest, ErrorsAlwaysShowWarningsAndMessagesUnlessQuiet) {
  const std::string output =
      "e.S:3:Error[113]   Symbol not previously defined: \"FOO\"\n"
      "e.S:4:Message[302] Register in operand not in bank 0.\n"
      "e.S:8:Warning[202] Argument out of range.\n"
      "Didn't find any processor named: 18F9999\n"
      "Error[126]   Argument out of range.";  // a last line without its line feed
  struct Case {
    const char* name;
    std::string output;
    bool quiet;
    std::string shown;
    bool anyError;
  } cases[] = {
      {"quiet", output, true,
       "e.S:3: Error[113] Symbol not previously defined: \"FOO\"\n"
       "Didn't find any processor named: 18F9999\n"
       "prog.S: Error[126] Argument out of range.\n",
       true},
      {"not quiet", output, false,
       "e.S:3: Error[113] Symbol not previously defined: \"FOO\"\n"
       "e.S:4: Message[302] Register in operand not in bank 0.\n"
       "e.S:8: Warning[202] Argument out of range.\n"
       "Didn't find any processor named: 18F9999\n"
       "prog.S: Error[126] Argument out of range.\n",
       true},
      {"warnings alone, quiet", "e.S:8:Warning[202] Argument out of range.\n", true, "", false},
      {"a clean assembly", "", true, "", false},
  };
  for (const Case& c : cases) {
    const ShownReports shown = ShowGpasmReports(c.output, c.quiet, "prog.S");
    EXPECT_EQ(shown.text, c.shown) << c.name;
    EXPECT_EQ(shown.anyError, c.anyError) << c.name;
  }
}

}  // namespace
