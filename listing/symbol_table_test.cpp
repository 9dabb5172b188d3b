/*
 * Tests the symbol table end to end and in parts. ReadSymbolTable is run over listings written to
 * a temporary folder, checking how values, table lines, and the start and end of the section
 * become entries. MatchSymbolEntry is tested directly. The hash index is checked against the plain
 * scan on hand-picked and on random lists.
 */
#include "listing/symbol_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "listing/run.h"
#include "platform/platform_test_support.h"

namespace {

using Entries = std::vector<std::string>;

// A program part, the table as the assembler lays it out, and the memory map after it.
std::string ListingWithTable(const std::string& tableLines) {
  // The table lines go after the heading line and an empty line. The memory map line must end the
  // table, so AFTER_MAP never becomes an entry.
  return "0000 EF00 F000      00012         GOTO    START\n"
         "SYMBOL TABLE\n"
         "  LABEL                             VALUE \n"
         "\n" +
         tableLines +
         "\n"
         "MEMORY USAGE MAP ('X' = Used,  '-' = Unused)\n"
         "AFTER_MAP 00000001\n";
}

// The fixture is the run state the reader fills.
class SymbolTableTest : public ::testing::Test, protected Run {
 protected:
  bool ReadFrom(const std::string& bytes) {
    // Each call overwrites the same prog.lst, so one test can read many listings in turn.
    ListingFileName = dir_.Write("prog.lst", bytes);
    return ReadSymbolTable(*this);
  }
  Entries Symbols() const { return SymbolList.Entries().Items(); }
  std::int32_t LookupSymbol(const std::string& name) const { return SymbolList.LookupSymbol(name); }
  TestTempDir dir_;
};

// Traces: "00000F80" is hexadecimal F80 = 3968, and "0010G2" stops at G, giving 0x10 = 16. "0X1F"
// does not begin with "00", so it is read as decimal and stops at X, giving 0. "4294967296" wraps
// to 0. A value not starting with a digit yields no entry.
TEST_F(SymbolTableTest, ValueNotations) {
  // Hexadecimal when the value begins with "00", decimal otherwise; the stored value is
  // unsigned decimal of 32 bits.
  struct Case {
    const char* value;
    const char* entry;  // nullptr: the line gives no entry
  } cases[] = {
      {"00000F80", "PORTA,3968"},     {"0000001A", "PORTA,26"},       {"0000001a", "PORTA,26"},
      {"00", "PORTA,0"},              {"00FFFFFFFF", "PORTA,4294967295"}, {"0010G2", "PORTA,16"},
      {"0", "PORTA,0"},               {"012", "PORTA,12"},            {"0X1F", "PORTA,0"},
      {"1A", "PORTA,1"},              {"25", "PORTA,25"},             {"4294967295", "PORTA,4294967295"},
      {"4294967296", "PORTA,0"},      {"9,7", "PORTA,9"},             {"FFFFFFFF", nullptr},
      {"-1", nullptr},                {"+5", nullptr},                {".5", nullptr},
  };
  for (const Case& c : cases) {
    // The name is padded with blanks, as the assembler lays the columns out.
    ASSERT_TRUE(ReadFrom(ListingWithTable(std::string("PORTA                             ") + c.value)));
    // Entry 0 is always the empty string, whatever the line gave.
    Entries expected = {""};
    if (c.entry != nullptr) expected.push_back(c.entry);
    EXPECT_EQ(Symbols(), expected) << "value text " << c.value;
  }
}

// A comma anywhere in the name or value position drops the line. The page heading's first token
// and the leading digits of "5.22" make an entry. A 300-character name is kept to 251.
TEST_F(SymbolTableTest, TableLineShapes) {
  const std::string longName(300, 'N');
  struct Case {
    const char* what;
    std::string line;
    Entries entries;  // after the empty entry 0
  } cases[] = {
      {"name alone", "PORTA", {}},
      {"comma right after the name", "PORTA,00000F80", {}},
      {"comma after a blank", "PORTA , 5", {}},
      {"leading blanks and tabs skipped", " \t PORTA  5  ", {"PORTA,5"}},
      {"case kept", "porta 00000F80", {"porta,3968"}},
      {"repeated column heading", "  LABEL                             VALUE ", {}},
      {"repeated SYMBOL line", "SYMBOL TABLE", {}},
      {"page heading yields MPASM, form feed trimmed", "\fMPASM  5.22   PROG.S   3-1-2026  Page 4",
       {"MPASM,5"}},
      {"control characters trimmed from both ends", "\x01NAME\x02 7", {"NAME,7"}},
      {"high bytes are part of the name", "\xC4X 7", {"\xC4X,7"}},
      {"name with a tab inside", "A\tB 7", {"A\tB,7"}},
      {"name cut to the token's 251 characters", longName + " 7", {std::string(251, 'N') + ",7"}},
      {"empty line", "", {}},
      {"two symbols", "A 1\nB 00000002", {"A,1", "B,2"}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(ReadFrom(ListingWithTable(c.line))) << c.what;
    Entries expected = {""};
    expected.insert(expected.end(), c.entries.begin(), c.entries.end());
    EXPECT_EQ(Symbols(), expected) << c.what;
  }
}

// The start must be upper-case "SYMBOL" at column 0 and must end in a line feed. The next line is
// skipped as the heading. A last line without a line feed is dropped. The end is "MEMORY USAGE
// MAP" at line start in any case, and a second start line is read as a symbol line without a
// value.
TEST_F(SymbolTableTest, SectionStartAndEnd) {
  struct Case {
    const char* what;
    std::string bytes;
    bool found;
    Entries entries;  // after the empty entry 0
  } cases[] = {
      {"no table", "0000 0E05 00012 MOVLW 5\nA 1\n", false, {}},
      {"start in lower case", "symbol table\nH\nA 1\n", false, {}},
      {"start behind a blank", " SYMBOL TABLE\nH\nA 1\n", false, {}},
      {"first six characters are enough", "SYMBOLS\nH\nA 1\n", true, {"A,1"}},
      {"the line after the start is the heading", "SYMBOL\nA 1\nB 2\n", true, {"B,2"}},
      {"start is the last line, with LF", "X\nSYMBOL TABLE\n", true, {}},
      {"start is the last line, without LF", "X\nSYMBOL TABLE", false, {}},
      {"heading is the last line", "SYMBOL TABLE\nH", true, {}},
      {"last symbol line without LF is not taken", "SYMBOL\nH\nA 1\nB 2", true, {"A,1"}},
      {"end of file inside the table", "SYMBOL\nH\nA 1\nB 2\n", true, {"A,1", "B,2"}},
      {"end in mixed case", "SYMBOL\nH\nA 1\nMemory Usage Map\nB 2\n", true, {"A,1"}},
      {"end in lower case", "SYMBOL\nH\nA 1\nmemory usage map\nB 2\n", true, {"A,1"}},
      {"end needs the words at the start", "SYMBOL\nH\n MEMORY USAGE MAP\nB 2\n", true, {"B,2"}},
      {"end with one word less is a symbol line", "SYMBOL\nH\nMEMORY USAGE 5\nB 2\n", true, {"B,2"}},
      {"CR LF lines", "SYMBOL TABLE\r\nH\r\nA 00000010\r\nB 3\r\n", true, {"A,16", "B,3"}},
      {"first table wins, second start is a plain line", "SYMBOL\nH\nA 1\nSYMBOL\nB 2\n", true, {"A,1", "B,2"}},
      {"empty file", "", false, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadFrom(c.bytes), c.found) << c.what;
    Entries expected = {""};
    expected.insert(expected.end(), c.entries.begin(), c.entries.end());
    EXPECT_EQ(Symbols(), expected) << c.what;
  }
}

// The old entry must not survive a failed read. Entry 0 stays, so "" still answers 0.
TEST_F(SymbolTableTest, NoListingGivesFalseAndOnlyTheEmptyEntry) {
  SymbolList.Add("OLD,1");
  ListingFileName = dir_.File("missing.lst");
  EXPECT_FALSE(ReadSymbolTable(*this));
  EXPECT_EQ(Symbols(), Entries{""});
  // A folder is refused like a missing file.
  ListingFileName = dir_.Path();  // a folder is no listing
  EXPECT_FALSE(ReadSymbolTable(*this));
  EXPECT_EQ(LookupSymbol("OLD"), -1);
  EXPECT_EQ(LookupSymbol(""), 0);
}

// A second read of the same listing replaces the list instead of appending to it.
TEST_F(SymbolTableTest, ReadingTwiceGivesTheSameList) {
  const std::string listing = ListingWithTable("A 1\nB 00000002");
  ASSERT_TRUE(ReadFrom(listing));
  const Entries first = Symbols();
  ASSERT_TRUE(ReadFrom(listing));
  EXPECT_EQ(Symbols(), first);
}

// DUP answers with its first entry, 16. NEG skips its first entry, 00FFFFFFFF, which reads as -1,
// and answers 0x30 = 48. HIGH is 0x80000000, which wraps to INT_MIN. Names match case and blanks
// exactly, and "" finds entry 0.
TEST_F(SymbolTableTest, LookupAnswersFromTheTableAsRead) {
  ASSERT_TRUE(ReadFrom(ListingWithTable("PORTA 00000F80\n"
                                        "DUP 00000010\n"
                                        "DUP 00000020\n"
                                        "GONE FFFFFFFF\n"  // a letter: no entry at all
                                        "NEG 00FFFFFFFF\n"
                                        "NEG 00000030\n"
                                        "ONLYNEG 00FFFFFFFF\n"
                                        "HIGH 0080000000\n"
                                        "lower 00000001\n")));
  struct Case {
    const char* name;
    std::int32_t value;
  } cases[] = {
      {"PORTA", 3968}, {"DUP", 16},     {"GONE", -1},         {"NEG", 48},  {"ONLYNEG", -1},
      {"HIGH", INT_MIN}, {"lower", 1}, {"LOWER", -1},        {"porta", -1}, {"", 0},
      {"PORTA ", -1},  {"PORTA,3968", -1}, {"MISSING", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(LookupSymbol(c.name), c.value) << c.name;
}

// No read has run, so there is no empty entry 0 and even "" finds nothing.
TEST_F(SymbolTableTest, LookupInAnEmptyListFails) {
  EXPECT_EQ(LookupSymbol(""), -1);
  EXPECT_EQ(LookupSymbol("A"), -1);
}

// The value part stops at the next comma or at the first non-digit. A value past 32 bits wraps, so
// 4294967295 is -1 and 4294967296 is 0.
TEST(MatchSymbolEntryTest, ComparesTheNamePartExactlyAndReadsTheValuePart) {
  struct Case {
    const char* entry;
    const char* name;
    std::int32_t value;
  } cases[] = {
      {"PORTA,3968", "PORTA", 3968}, {"PORTA,3968", "porta", -1},  {"PORTA,3968", "PORT", -1},
      {"PORTA,3968", "PORTA,3968", -1}, {"PORTA", "PORTA", 0},     {"PORTA,", "PORTA", 0},
      {"A,5,7", "A", 5},             {"A,x9", "A", 0},             {"A,12x", "A", 12},
      {"A,4294967295", "A", -1},     {"A,2147483648", "A", INT_MIN}, {"A,4294967296", "A", 0},
      {"", "", 0},                   {",5", "", 5},                {"A B,5", "A B", 5},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchSymbolEntry(c.entry, c.name), c.value) << c.entry << " / " << c.name;
}

// Works on a bare SymbolTable, without a listing or the reader.
class SymbolIndexTest : public ::testing::Test {
 protected:
  void Fill(const Entries& entries) {
    SymbolList.Clear();
    for (const std::string& entry : entries) SymbolList.Add(entry);
  }
  std::int32_t LookupSymbol(const std::string& name) const { return SymbolList.LookupSymbol(name); }
  std::int32_t ScanSymbolList(const std::string& name) const { return SymbolList.ScanEntries(name); }
  SymbolTable SymbolList;
};

// "" answers 0 from the first entry, not 9 from ",9". D skips its -1 entry and answers 7. G keeps
// its first value, 1. H has only -1 entries, so it answers -1.
TEST_F(SymbolIndexTest, AnswersLikeTheScanOnOddLists) {
  Fill({"", "A", "B,5,7", "C,x", "D,4294967295", "D,7", "E,4294967295", "F,2147483648", ",9", "G,1", "G,2",
        "H,4294967295", "H,4294967295", "I,0"});
  struct Case {
    const char* name;
    std::int32_t value;
  } cases[] = {
      {"", 0}, {"A", 0}, {"B", 5}, {"C", 0}, {"D", 7}, {"E", -1}, {"F", INT_MIN},
      {"G", 1}, {"H", -1}, {"I", 0}, {"Z", -1}, {"B,5", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LookupSymbol(c.name), c.value) << c.name;
    EXPECT_EQ(ScanSymbolList(c.name), c.value) << c.name;
  }
}

// The index must follow each Add and Clear with no rebuild step.
TEST_F(SymbolIndexTest, FollowsChangesToTheList) {
  Fill({"", "A,1"});
  EXPECT_EQ(LookupSymbol("B"), -1);
  SymbolList.Add("B,2");
  EXPECT_EQ(LookupSymbol("B"), 2);
  SymbolList.Add("A,3");  // a later duplicate changes nothing
  EXPECT_EQ(LookupSymbol("A"), 1);
  Fill({"", "A,4294967295"});
  EXPECT_EQ(LookupSymbol("A"), -1);
  SymbolList.Add("A,9");  // now the search goes on to a value
  EXPECT_EQ(LookupSymbol("A"), 9);
  SymbolList.Clear();  // the driver empties the list between the stages
  EXPECT_EQ(LookupSymbol("A"), -1);
  SymbolList.Add("A,8");  // no empty entry 0: "" finds nothing
  EXPECT_EQ(LookupSymbol("A"), 8);
  EXPECT_EQ(LookupSymbol(""), -1);
}

// The near name differs only at position 240, and the prefix is a proper part. Both must fail even
// though hashing could bring them to the same slot.
TEST_F(SymbolIndexTest, LongNamesAreComparedWhole) {
  const std::string name(250, 'L');
  std::string near = name;
  near[240] = 'M';
  Fill({"", name + ",42"});
  EXPECT_EQ(LookupSymbol(name), 42);
  EXPECT_EQ(LookupSymbol(near), -1);
  EXPECT_EQ(LookupSymbol(name.substr(0, 199)), -1);
}

// The fixed seed makes a failure repeatable with the printed round. About one round in four clears
// the list, up to five entries are added per round, and one entry in five has no comma.
TEST_F(SymbolIndexTest, RandomListsAndChangesAnswerLikeTheScan) {
  // Few names and values that matter (0, -1, the sign bit) make duplicates and -1 entries common.
  const char* names[] = {"", "A", "B", "C", "a", "A B", "LONGER_NAME"};
  const char* values[] = {"", "0", "1", "4294967295", "2147483648", "12x", "7,8"};
  std::mt19937 random(20260101);
  auto pick = [&](auto& table) { return table[random() % std::size(table)]; };
  for (int round = 0; round < 200; ++round) {
    if (random() % 4 == 0) SymbolList.Clear();
    const int additions = static_cast<int>(random() % 6);
    for (int i = 0; i < additions; ++i) {
      std::string entry = pick(names);
      if (random() % 5 != 0) entry += std::string(",") + pick(values);
      SymbolList.Add(entry);
    }
    for (const char* name : names) {
      // With no entries the scan has nothing to try, so -1 is the expected answer.
      const std::int32_t scanned = SymbolList.Count() == 0 ? -1 : ScanSymbolList(name);
      ASSERT_EQ(LookupSymbol(name), scanned) << "round " << round << ", name [" << name << "]";
    }
    // "Z" is never added, so it must miss in every round.
    ASSERT_EQ(LookupSymbol("Z"), -1);
  }
}

}  // namespace
