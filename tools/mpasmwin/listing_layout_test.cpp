// Joining the source lines gpasm wraps at the listing width, on small listings in gpasm's
// layout: 28 columns of address, object code and line number, then the source text.
#include "tools/mpasmwin/listing_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string Blanks28(28, ' ');

// A listing line of source text: `front` (address and object code) padded to 22 columns,
// the five-digit line number or "    M", a blank, the text.
std::string Source(const std::string& front, const std::string& number, const std::string& text) {
  return front + std::string(22 - front.size(), ' ') + number + " " + text;
}
std::string Continuation(const std::string& text) { return Blanks28 + text; }
// `count` characters of source text, so that a line reaches a given width exactly.
std::string Fill(char c, std::size_t count) { return std::string(count, c); }

const std::vector<std::string> kHeadingBlock = {
    "\fgpasm-1.4.0 #1107 (Jan  1 2021)         pg2.S   12-12-2026  14:02:19        PAGE  2",
    "",
    "",
    "LOC    OBJECT CODE    LINE  SOURCE TEXT",
    "  VALUE",
    "",
};

std::string Text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::vector<std::string> With(std::vector<std::string> lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

struct Case {
  const char* name;
  std::vector<std::string> gpasm;
  std::vector<std::string> arranged;
};

TEST(ArrangeListingTest, JoinsEveryContinuationOntoItsLine) {
  const std::string a104 = Fill('a', 104);  // fills a line of the default width, 132
  const std::string b104 = Fill('b', 104);
  const Case cases[] = {
      {"comment wrapped once",
       {Source("", "00003", ";" + Fill('-', 103)), Continuation("  INCF 0X20,F,0"),
        Source("000000 0E01", "00004", "    MOVLW 1")},
       {Source("", "00003", ";" + Fill('-', 103) + "  INCF 0X20,F,0"), Source("000000 0E01", "00004", "    MOVLW 1")}},
      {"instruction wrapped twice",
       {Source("000000 0E12", "00004", "    MOVLW 0x12 ;" + Fill('c', 88)), Continuation(b104), Continuation("end")},
       {Source("000000 0E12", "00004", "    MOVLW 0x12 ;" + Fill('c', 88) + b104 + "end")}},
      {"continuation beginning with blanks (a tab's expansion)",
       {Source("000004 0000", "00006", "        NOP     ;" + Fill('t', 87)), Continuation("       y")},
       {Source("000004 0000", "00006", "        NOP     ;" + Fill('t', 87) + "       y")}},
      {"continuation after a page heading",
       With(With({Source("000032 0000", "00028", "    NOP ;" + Fill('5', 95))}, kHeadingBlock),
            {Continuation("250250"), Source("000034 0000", "00029", "    NOP")}),
       With(With({Source("000032 0000", "00028", "    NOP ;" + Fill('5', 95) + "250250")}, kHeadingBlock),
            {Source("000034 0000", "00029", "    NOP")})},
      {"page heading in the second gap of three parts",
       With(With({Source("", "00012", a104), Continuation(b104)}, kHeadingBlock), {Continuation("zz")}),
       With({Source("", "00012", a104 + b104 + "zz")}, kHeadingBlock)},
      {"data directive: its further object code comes after the continuation",
       {Source("000004 0201 0403 0605", "00007", "    DB 0x01," + Fill('9', 92)), Continuation("14,0x15"),
        "       0807 0A09 0C0B ", "       0E0D 100F 1211 "},
       {Source("000004 0201 0403 0605", "00007", "    DB 0x01," + Fill('9', 92) + "14,0x15"),
        "       0807 0A09 0C0B ", "       0E0D 100F 1211 "}},
      {"line of a macro's expansion",
       {Source("000024 2A21", "    M", "    INCF 0x21,F,0 ;" + Fill('m', 85)), Continuation("mmm")},
       {Source("000024 2A21", "    M", "    INCF 0x21,F,0 ;" + Fill('m', 85) + "mmm")}},
      {"width 60 (LIST C=60), then a line at width 132 again",
       {Source("", "00004", " LIST C=60 ;" + Fill('w', 20)), Continuation(Fill('x', 32)), Continuation("ugh"),
        Source("", "00005", a104), Continuation("tail")},
       {Source("", "00004", " LIST C=60 ;" + Fill('w', 20) + Fill('x', 32) + "ugh"),
        Source("", "00005", a104 + "tail")}},
      {"a part short of the width ends the line",
       {Source("", "00003", a104), Continuation("short"), Continuation("x")},
       {Source("", "00003", a104 + "short"), Continuation("x")}},
      {"a line numbered above 99999: its text starts a column later",
       {Source("000000 0000", "100007", "    NOP ;" + Fill('n', 95)), Continuation("tail")},
       {Source("000000 0000", "100007", "    NOP ;" + Fill('n', 95) + "tail")}},
      {"width 29 (LIST C=29): one character a line, blanks too",
       {Source("", "00004", " "), Continuation("L"), Continuation(" "), Continuation("C")},
       {Source("", "00004", " L C")}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ArrangeListing(Text(c.gpasm), false), Text(c.arranged)) << c.name;
}

TEST(ArrangeListingTest, JoinsNothingThatIsNoContinuation) {
  const std::string a104 = Fill('a', 104);
  const std::string symbolTable = "SYMBOL TABLE";
  // A symbol of 27 characters whose last five are digits: where a source line has its line
  // number, followed by the padding blank.
  const std::string digitsAt22 = "COUNTER_OF_THE_LONG_NA12345       00000020";
  struct Untouched {
    const char* name;
    std::vector<std::string> gpasm;
  } cases[] = {
      {"a line of exactly the width, then the next source line",
       {Source("", "00003", a104), Source("000000 0000", "00004", "    NOP")}},
      {"a line of exactly the width, then a page heading and the next source line",
       With(With({Source("", "00003", a104)}, kHeadingBlock), {Source("000000 0000", "00004", "    NOP")})},
      {"a line of 27 blanks and text", {Source("", "00003", a104), Fill(' ', 27) + "x"}},
      {"a line of 28 blanks alone", {Source("", "00003", a104), Blanks28}},
      {"a continuation longer than the line it would continue",
       {Source("", "00003", Fill('a', 20)), Continuation(Fill('b', 21))}},
      {"a report with digits where a line number stands",
       {"Error[101]  : ERROR: (12345 " + Fill('e', 103) + ")", Continuation("x")}},
      {"an error line of any length",
       {"Error[113]  : Symbol not previously defined: \"" + Fill('F', 85) + "\"", Continuation("x")}},
      {"a heading block that is not gpasm's",
       {Source("", "00003", a104), kHeadingBlock[0], "", "", "LOC    OBJECT CODE    LINE  SOURCE TEXT", "",
        Continuation("x")}},
      {"symbol table",
       {kHeadingBlock[0], "", "", symbolTable, "  LABEL                             VALUE", "", digitsAt22,
        Continuation("x")}},
      {"memory map", {symbolTable, "MEMORY USAGE MAP ('X' = Used,  '-' = Unused)", digitsAt22, Continuation("x")}},
  };
  for (const Untouched& c : cases)
    EXPECT_EQ(ArrangeListing(Text(c.gpasm), false), Text(c.gpasm)) << c.name;
}

// TITLE and SUBTITL texts stand on the two lines after each page heading; the readers would
// take a long one for a program line.
TEST(ArrangeListingTest, PageTitlesAreLeftEmpty) {
  const std::string title = "Motor controller firmware for board revision 2";
  const std::vector<std::string> gpasm = {
      kHeadingBlock[0], title, "Subtitle of the page, also long enough to be read", kHeadingBlock[3],
      kHeadingBlock[4], "", Source("000000 0E05", "00001", "    MOVLW 5")};
  std::vector<std::string> arranged = gpasm;
  arranged[1] = arranged[2] = "";
  EXPECT_EQ(ArrangeListing(Text(gpasm), false), Text(arranged));
}

}  // namespace
