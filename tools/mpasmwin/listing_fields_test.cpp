// Reading the fields of gpasm's listing lines, on lines in gpasm 1.4's layout.
#include "tools/mpasmwin/listing_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ListingFieldsTest, ReadsTheLineNumberAndTextOfListedSourceLines) {
  struct Case {
    const char* line;
    bool source;  // a source line at all
    bool expansion;
    std::size_t number;
    const char* text;
  } cases[] = {
      {"                      00001  LIST P=18F452", true, false, 1, " LIST P=18F452"},
      {"000000 0E01           00004     MOVLW 1", true, false, 4, "    MOVLW 1"},
      {"000002 EC00 F000      00012     CALL SUB1", true, false, 12, "    CALL SUB1"},
      {"  00000020            00009  A1, A2", true, false, 9, " A1, A2"},
      {"000004 0201 0403 0605 00007     DB 1,2,3,4,5,6", true, false, 7, "    DB 1,2,3,4,5,6"},
      {"                      00002 ", true, false, 2, ""},  // an empty source line
      {"000006 2A20               M     INCF COUNT,F,0", true, true, 0, "    INCF COUNT,F,0"},
      {"                          M  include \"mv.inc\"", true, true, 0, " include \"mv.inc\""},
      // Above 99999 the number takes more columns and the text moves right.
      {"000000 0000           100007     NOP", true, false, 100007, "    NOP"},
      {"                      1000000 ; c", true, false, 1000000, "; c"},
      // No source line.
      {"                      00002", false, false, 0, ""},
      {"                      0002  x", false, false, 0, ""},
      {"                      00002x", false, false, 0, ""},
      {"Error[101]  : ERROR: (12345 words)", false, false, 0, ""},  // digits where the number stands
      {"Error[113]  : Symbol not previously defined: 12345 x", false, false, 0, ""},
      {"       0807 0A09 0C0B ", false, false, 0, ""},
      {"LOC    OBJECT CODE    LINE  SOURCE TEXT", false, false, 0, ""},
      {"  VALUE", false, false, 0, ""},
      {"", false, false, 0, ""},
  };
  for (const Case& c : cases) {
    ListedSource source;
    ASSERT_EQ(ParseListedSource(c.line, source), c.source) << "[" << c.line << "]";
    if (!c.source) continue;
    EXPECT_EQ(source.expansion, c.expansion) << "[" << c.line << "]";
    EXPECT_EQ(source.number, c.number) << "[" << c.line << "]";
    EXPECT_EQ(source.text, c.text) << "[" << c.line << "]";
  }
}

TEST(ListingFieldsTest, TellsFurtherObjectCodeFromOtherShortLines) {
  struct Case {
    const char* line;
    bool objectCode;
  } cases[] = {
      {"       0807 0A09 0C0B ", true},
      {"       201F           ", true},
      {"       0807", true},
      {"                      ", false},  // blanks only
      {"       ", false},
      {"      0807 0A09 0C0B ", false},   // six blanks in front
      {"       0807 0A09 0C0B 0E0D 10", false},  // reaches the source column
      {"       ADDWF", false},
      {"Error[113]", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsFurtherObjectCode(c.line), c.objectCode) << "[" << c.line << "]";
}

TEST(ListingFieldsTest, SplitsLinesKeepingTheirEnds) {
  const std::vector<ListingLine> lines = SplitListingLines("a\r\nb\n\nc");
  ASSERT_EQ(lines.size(), 4u);
  const char* const texts[] = {"a", "b", "", "c"};
  const char* const ends[] = {"\r\n", "\n", "\n", ""};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].text, texts[i]) << "line " << i;
    EXPECT_EQ(lines[i].end, ends[i]) << "line " << i;
  }
}

}  // namespace
