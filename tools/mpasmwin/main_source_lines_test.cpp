// Keeping the main source's lines of a listing and dropping every other source line, on small
// listings in gpasm 1.4's layout (an included file's lines follow its directive, numbered from
// 1; a macro's expansion is numbered "    M"; a WHILE loop lists its lines once a pass) and the
// files they were read from.
#include "tools/mpasmwin/main_source_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// A listing line of source text: `front` (address and object code, or a value) padded to 22
// columns, the line number as gpasm prints it, a blank, the text.
std::string Listed(const std::string& front, std::size_t number, const std::string& text) {
  // The number is zero-padded to at least five digits and followed by one blank, so 7 gives "00007
  // " and 100000 gives "100000 ". `front` must be at most 22 characters so that the padding count
  // stays non-negative.
  char field[24];
  std::snprintf(field, sizeof field, "%05zu ", number);
  return front + std::string(22 - front.size(), ' ') + field + text;
}
// A line with no address, object code or value: 22 blanks, then the number field, then the text.
std::string At(std::size_t number, const std::string& text) { return Listed("", number, text); }
// In an expansion line, "    M " takes the place of the numbered field and is just as wide as
// "00001 ", so the text starts in the same column as on a numbered line.
std::string Expanded(const std::string& front, const std::string& text) {
  return front + std::string(22 - front.size(), ' ') + "    M " + text;
}

// A full page heading: a form feed starts it, followed by the column titles. The
// reports-and-headings case places each of its six lines in the middle of an included file's lines
// and expects all of them to stay.
const std::vector<std::string> kHeadingBlock = {
    "\fgpasm-1.4.0 #1107 (Jan  1 2021)         prog.S   12-12-2026  14:02:19        PAGE  2",
    "",
    "",
    "LOC    OBJECT CODE    LINE  SOURCE TEXT",
    "  VALUE",
    "",
};

// A listing line and whether it stays.
struct Row {
  // The listing line without its line end; Text adds "\n".
  std::string line;
  // True when KeepMainSourceLines must leave this line in its output.
  bool stays;
};
Row Keep(const std::string& line) { return {line, true}; }
Row Drop(const std::string& line) { return {line, false}; }

// One scenario: the main source's lines in order, the other files by the name their include
// directive uses, and the full listing with a verdict on every line.
struct Case {
  const char* name;
  std::vector<std::string> main;
  std::map<std::string, std::vector<std::string>> files;  // what MpasmWin can read
  std::vector<Row> listing;
};

// Joins the rows, each followed by "\n". With keptOnly false this is the listing handed to
// KeepMainSourceLines; with keptOnly true it is the output expected. No rows gives an empty
// string.
std::string Text(const std::vector<Row>& rows, bool keptOnly) {
  std::string text;
  for (const Row& row : rows)
    if (row.stays || !keptOnly) text += row.line + "\n";
  return text;
}

// Runs KeepMainSourceLines on the whole listing. A name missing from `files` makes the lookup
// return nullptr, which is how a case says that MpasmWin cannot read that file.
std::string Kept(const Case& c) {
  // The lambda captures `c` by reference, and the pointers it returns point into `c.files`, so
  // they stay valid only while `c` lives.
  const IncludedLinesOf lines = [&c](const std::string& name) -> const std::vector<std::string>* {
    const auto file = c.files.find(name);
    return file == c.files.end() ? nullptr : &file->second;
  };
  return KeepMainSourceLines(Text(c.listing, false), c.main, lines);
}

// Each case compares the real output with the rows marked Keep.
TEST(MainSourceLinesTest, KeepsTheMainSourceLinesOnceAndDropsEveryOtherSourceLine) {
  const std::string include = "#include \"a.inc\"";
  // The cases cover macro expansions, included and nested files, unreadable files, false IF
  // branches, WHILE passes, tab expansion, reports and headings, placeholder files and the symbol
  // table. In the "a line no file holds" case, "B EQU 2" and the lower-case "    nop" match no
  // line of any file, so they stay. In the placeholder cases the rule flips: the include directive
  // goes and the included file's lines stay.
  const Case cases[] = {
      {"macro expansion, with the further object code of a data directive in it",
       {"BUMP MACRO", "    INCF 0x20,F,0", "    DB 1,2,3,4,5,6,7,8", "    ENDM", "    BUMP", "    NOP"},
       {},
       {Keep(At(1, "BUMP MACRO")), Keep(At(2, "    INCF 0x20,F,0")), Keep(At(3, "    DB 1,2,3,4,5,6,7,8")),
        Keep(At(4, "    ENDM")), Keep(At(5, "    BUMP")), Drop(Expanded("000000 2A20", "    INCF 0x20,F,0")),
        Drop(Expanded("000002 0201 0403 0605", "    DB 1,2,3,4,5,6,7,8")), Drop("       0807 "),
        Keep(Listed("00000A 0000", 6, "    NOP"))}},
      {"a macro whose body holds a label",
       {"SETUP MACRO", "SETUP_AT EQU $", "    CLRF 0x20,0", "    ENDM", "    SETUP"},
       {},
       {Keep(At(1, "SETUP MACRO")), Keep(At(2, "SETUP_AT EQU $")), Keep(At(3, "    CLRF 0x20,0")),
        Keep(At(4, "    ENDM")), Keep(At(5, "    SETUP")), Drop(Expanded("  00000000", "SETUP_AT EQU $")),
        Drop(Expanded("000000 6A20", "    CLRF 0x20,0"))}},
      {"an included file: the directive stays, its lines go",
       {" LIST P=18F452", include, "    NOP"},
       {{"a.inc", {"; a.inc", "COUNT EQU 0x20"}}},
       {Keep(At(1, " LIST P=18F452")), Keep(At(2, include)), Drop(At(1, "; a.inc")),
        Drop(Listed("  00000020", 2, "COUNT EQU 0x20")), Keep(Listed("000000 0000", 3, "    NOP"))}},
      {"an included file whose line 2 reads like the main file's line 2, which comes next",
       {include, "    NOP"},
       {{"a.inc", {"X EQU 1", "    NOP"}}},
       {Keep(At(1, include)), Drop(Listed("  00000001", 1, "X EQU 1")), Drop(Listed("000000 0000", 2, "    NOP")),
        Keep(Listed("000002 0000", 2, "    NOP"))}},
      {"blank lines in both files",
       {include, "", "    NOP"},
       {{"a.inc", {"", ""}}},
       {Keep(At(1, include)), Drop(At(1, "")), Drop(Listed("  00000000", 2, "")), Keep(At(2, "")),
        Keep(Listed("000000 0000", 3, "    NOP"))}},
      {"nested includes, the inner one with a line that reads like the main file's next",
       {include, "MAIN EQU $"},
       {{"a.inc", {"A1 EQU 1", "#include <b.inc>", "A3 EQU 3"}}, {"b.inc", {"B1 EQU 1", "MAIN EQU $"}}},
       {Keep(At(1, include)), Drop(At(1, "A1 EQU 1")), Drop(At(2, "#include <b.inc>")), Drop(At(1, "B1 EQU 1")),
        Drop(At(2, "MAIN EQU $")), Drop(At(3, "A3 EQU 3")), Keep(At(2, "MAIN EQU $"))}},
      {"an include in a false IF branch lists nothing, not even a line that reads like the next",
       {" IF 0", include, " ENDIF", " ENDIF", "    NOP"},
       {{"a.inc", {" ENDIF", " ENDIF", " ENDIF"}}},
       {Keep(At(1, " IF 0")), Keep(At(2, include)), Keep(At(3, " ENDIF")), Keep(At(4, " ENDIF")),
        Keep(Listed("000000 0000", 5, "    NOP"))}},
      {"a file MpasmWin cannot find, but gpasm could: its lines go up to the main file's next line",
       {"#include <hidden.inc>", include, "    NOP"},
       {{"a.inc", {"A EQU 1"}}},
       {Keep(At(1, "#include <hidden.inc>")), Drop(At(1, "        LIST")), Drop(At(2, "H2 EQU 2")),
        Drop(At(3, include)), Drop(At(1, "A EQU 1")), Drop(At(4, "H EQU 4")), Keep(At(2, include)),
        Drop(At(1, "A EQU 1")), Keep(Listed("000000 0000", 3, "    NOP"))}},
      {"a file MpasmWin cannot read, with a line that reads like an earlier line of the main file",
       {"    NOP", "#include <hidden.inc>", "    CLRF 0x20,0"},
       {},
       {Keep(Listed("000000 0000", 1, "    NOP")), Keep(At(2, "#include <hidden.inc>")),
        Drop(Listed("000002 0000", 1, "    NOP")), Drop(At(2, "H EQU 2")), Keep(Listed("000004 6A20", 3, "    CLRF 0x20,0"))}},
      {"a line no file holds stays as gpasm listed it",
       {include, "    NOP"},
       {{"a.inc", {"A EQU 1"}}},
       {Keep(At(1, include)), Keep(At(1, "B EQU 2")), Keep(At(7, "    nop")), Keep(Listed("000000 0000", 2, "    NOP"))}},
      {"tabs, expanded at stops of 8 or, after LIST B=4, of 4",
       {"\tMOVWF\tCOUNT,0\t; x", " LIST B=4", "\tNOP\t\t;y", include},
       {{"a.inc", {"\tNOP", "\tNOP\t;z"}}},
       {Keep(Listed("000000 6E20", 1, "        MOVWF   COUNT,0 ; x")), Keep(At(2, " LIST B=4")),
        Keep(Listed("000002 0000", 3, "    NOP     ;y")), Keep(At(4, include)), Drop(Listed("000004 0000", 1, "    NOP")),
        Drop(Listed("000006 0000", 2, "    NOP ;z"))}},
      {"the passes of a WHILE loop in the main file",
       {"I SET 0", " WHILE I < 2", "    NOP", "I SET I + 1", " ENDW"},
       {},
       {Keep(Listed("  00000000", 1, "I SET 0")), Keep(At(2, " WHILE I < 2")), Keep(Listed("000000 0000", 3, "    NOP")),
        Keep(Listed("  00000001", 4, "I SET I + 1")), Drop(Listed("000002 0000", 3, "    NOP")),
        Drop(Listed("  00000002", 4, "I SET I + 1")), Keep(At(5, " ENDW"))}},
      {"the passes of a WHILE loop whose last line is an include directive",
       {" WHILE I < 2", "I SET I + 1", include, " ENDW"},
       {{"a.inc", {"A EQU 1"}}},
       {Keep(At(1, " WHILE I < 2")), Keep(At(2, "I SET I + 1")), Keep(At(3, include)), Drop(At(2, "I SET I + 1")),
        Drop(At(3, include)), Keep(At(4, " ENDW"))}},
      {"a WHILE loop in an included file",
       {include, "    NOP"},
       {{"a.inc", {" WHILE I < 2", "I SET I + 1", " ENDW"}}},
       {Keep(At(1, include)), Drop(At(1, " WHILE I < 2")), Drop(At(2, "I SET I + 1")), Drop(At(2, "I SET I + 1")),
        Drop(At(3, " ENDW")), Keep(Listed("000000 0000", 2, "    NOP"))}},
      {"reports and page headings stay, also those of an included file",
       {include, "    NOP"},
       {{"a.inc", {"    DB 1,2,3,4,5,6,7,8", "    MOVLW NOSUCH"}}},
       {Keep(At(1, include)), Drop(Listed("000000 0201 0403 0605", 1, "    DB 1,2,3,4,5,6,7,8")), Keep(kHeadingBlock[0]),
        Keep(kHeadingBlock[1]), Keep(kHeadingBlock[2]), Keep(kHeadingBlock[3]), Keep(kHeadingBlock[4]),
        Keep(kHeadingBlock[5]), Drop("       0807 "), Keep("Error[113]  : Symbol not previously defined: \"NOSUCH\""),
        Drop(Listed("000008 0E00", 2, "    MOVLW NOSUCH")), Keep(Listed("00000A 0000", 2, "    NOP"))}},
      {"an included file holding a placeholder: its lines stand in place of the directive",
       {include, "    NOP;@USE@_CALL SUB"},
       {{"a.inc", {"SUB EQU $", "\tnop;@use@_goto X", "    RETURN"}}},
       {Drop(At(1, include)), Keep(Listed("  00000000", 1, "SUB EQU $")),
        Keep(Listed("000000 0000", 2, "        nop;@use@_goto X")), Keep(Listed("000002 0012", 3, "    RETURN")),
        Keep(Listed("000004 0000", 2, "    NOP;@USE@_CALL SUB"))}},
      {"a placeholder two includes deep: both files stand in place, a header beside them stays",
       {include, "    NOP"},
       {{"a.inc", {"#include <p.inc>", "#include <b.inc>"}}, {"b.inc", {"    NOP;[BZ@] X"}}, {"p.inc", {"P EQU 1"}}},
       {Drop(At(1, include)), Keep(At(1, "#include <p.inc>")), Drop(Listed("  00000001", 1, "P EQU 1")),
        Drop(At(2, "#include <b.inc>")), Keep(Listed("000000 0000", 1, "    NOP;[BZ@] X")),
        Keep(Listed("000002 0000", 2, "    NOP"))}},
      {"the symbol table and what follows stay whole",
       {"    NOP"},
       {},
       {Keep(Listed("000000 0000", 1, "    NOP")), Keep("SYMBOL TABLE"), Keep("  LABEL                             VALUE"),
        Keep(At(1, "    NOP")), Keep(Expanded("", "x")), Keep("       0807 "),
        Keep("MEMORY USAGE MAP ('X' = Used,  '-' = Unused)")}},
  };
  // The case name is streamed into the failure message, so a failing case identifies itself.
  for (const Case& c : cases) EXPECT_EQ(Kept(c), Text(c.listing, true)) << c.name;
}

// Checks that line numbers of six digits are still matched and that "\r\n" line ends come through
// unchanged.
TEST(MainSourceLinesTest, KeepsLineEndsAndLinesAbove99999) {
  // There are 100001 main lines: 100000 comment lines, and a last line that the next statement
  // turns into "    NOP".
  std::vector<std::string> main(100001, "; c");
  main.back() = "    NOP";
  std::string listing;
  for (std::size_t n = 1; n <= 99999; ++n) listing += At(n, "; c") + "\r\n";
  const std::string line100000 = "                      100000 ; c\r\n";
  // The last line has an address and object code padded to 22 columns, and it has no line end.
  const std::string last = "000000 0000           100001     NOP";
  listing += line100000;
  EXPECT_EQ(KeepMainSourceLines(listing + line100000 + last, main, {}), listing + last)
      << "the repeat of line 100000 goes";
}

// SameSourceText takes the listed text first and the file's line second. In the file's line, a tab
// may stand for a run of blanks. A run of blanks alone must match exactly. Case, trailing blanks
// and a "\r" inside the text all count.
TEST(MainSourceLinesTest, ComparesSourceTextAsGpasmListsIt) {
  struct Case {
    const char* listed;
    const char* file;
    bool same;
  } cases[] = {
      {"    NOP", "    NOP", true},
      {"        NOP     ; x ", "\tNOP\t; x ", true},
      {"    NOP ; x", "\tNOP\t; x", true},   // tab stop 4
      {" NOP ; x", "\tNOP\t; x", true},       // a tab is one blank at least
      {"         NOP", " \tNOP", true},        // a blank and a tab
      {"  NOP", " \tNOP", true},
      {" NOP", " \tNOP", false},              // fewer blanks than blanks and tabs
      {"        ", "\t", true},
      {"", "\t", false},
      {"     NOP", "    NOP", false},          // blanks alone count exactly
      {"   NOP", "    NOP", false},
      {"    nop", "    NOP", false},
      {"    NOP", "    NOP ", false},
      {"    NOP ", "    NOP", false},
      {"; A\r; B", "; A\r; B", true},
      {"", "", true},
  };
  // The brackets make leading and trailing blanks visible in the failure message.
  for (const Case& c : cases)
    EXPECT_EQ(SameSourceText(c.listed, c.file), c.same) << "[" << c.listed << "] [" << c.file << "]";
}

// WithQuotedBlanksOf takes the file's line first and the listed text second. Inside quotes it puts
// back the tabs that the listing expanded. Blanks outside quotes, and blanks inside a comment even
// when they are quoted, stay as listed. When the listed text does not match the file's line, it is
// returned unchanged.
TEST(MainSourceLinesTest, GivesQuotedTabsBackAsTheFileHasThem) {
  struct Case {
    const char* listed;
    const char* file;
    const char* kept;
  } cases[] = {
      {"        DB \"A   B\", 0", "\tDB \"A\tB\", 0", "        DB \"A\tB\", 0"},
      {"        MOVLW   '       '", "\tMOVLW\t'\t'", "        MOVLW   '\t'"},
      {"        DB \"\\\"       \"", "\tDB \"\\\"\t\"", "        DB \"\\\"\t\""},  // an escaped quote
      {"        DB \"it's  \"  ; a b", "\tDB \"it's\t\"\t; a\tb", "        DB \"it's\t\"  ; a b"},
      {"        NOP     ; \"a      b\"", "\tNOP\t; \"a\tb\"", "        NOP     ; \"a      b\""},  // a comment
      {"    DB \" \"", "    DB \" \"", "    DB \" \""},   // no tab
      {"    DB \"A B\"", "\tDB \"A\tC\"", "    DB \"A B\""},  // not the file's line
      {"        DB \"A       \"", "\tDB \"A \t\"", "        DB \"A \t\""},  // a blank and a tab
  };
  // The file is streamed into the failure message because it is what differs from case to case.
  for (const Case& c : cases) EXPECT_EQ(WithQuotedBlanksOf(c.file, c.listed), c.kept) << c.file;

  // Through KeepMainSourceLines, a kept main line also gets its quoted tab back, while the address
  // and object code in front of it stay as listed.
  const std::vector<std::string> main = {"\tDB \"A\tB\""};
  EXPECT_EQ(KeepMainSourceLines(Listed("000000 2041 0042", 1, "        DB \"A     B\"") + "\n", main, {}),
            Listed("000000 2041 0042", 1, "        DB \"A\tB\"") + "\n");
}

}  // namespace
