#include "listing/scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/string_list.h"

namespace {

// The fixture is the scanner under test: LineBuffer, ScanPos and the rest are its own.
class ScannerTest : public ::testing::Test, protected Scanner {
 protected:
  void Load(const std::string& text) {
    SetLineBuffer(text);
    ScanPos = 0;
  }
};

TEST_F(ScannerTest, FindWordMatchesWholeBlankSeparatedRunsOnly) {
  struct Case {
    const char* word;
    std::string line;
    std::uint32_t column;
  } cases[] = {
      {"LIST", "LISTING LIST", 9},
      {"MOVLB", "MOVLB,5", 0},
      {"MOVLB", "\tMOVLB 5", 0},
      {"MOVLB", "    MOVLB 5", 5},
      {"MOVLB", "", 0},
      {"AB", "AB AB", 1},
      {"AB", "  XAB AB", 7},
      {"AB", "ab", 0},
      {"NOP;[BZ@]", "    NOP;[BZ@] L2", 5},
      {"LIST", std::string(28, ' ') + "LIST", 29},
  };
  for (const Case& c : cases) EXPECT_EQ(FindWord(c.word, c.line), c.column) << c.word << " in [" << c.line << "]";
}

TEST_F(ScannerTest, HexToIntReadsLeadingHexDigits) {
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"1A2F ", 6703}, {"0001a2", 418}, {"", 0}, {"G12", 0}, {" 12", 0}, {"FFFFFFFF", -1}, {"123456789", 0x23456789},
  };
  for (const Case& c : cases) EXPECT_EQ(HexToInt(c.text), c.value) << c.text;
  EXPECT_EQ(HexToInt(nullptr), 0);
}

TEST_F(ScannerTest, ReadTokenStopsBeforeBlankOrCommaAndLeavesTheDelimiter) {
  Load("  CALL  LABEL,1");
  ReadToken();
  EXPECT_STREQ(TokenBuffer, "CALL");
  EXPECT_EQ(ScanPos, 6u);
  ReadToken();
  EXPECT_STREQ(TokenBuffer, "LABEL");
  EXPECT_EQ(ScanPos, 13u);
  ReadToken();
  EXPECT_STREQ(TokenBuffer, "");
  EXPECT_EQ(ScanPos, 13u);
  ScanPos += 1;
  ReadToken();
  EXPECT_STREQ(TokenBuffer, "1");
  EXPECT_EQ(ScanPos, 15u);
  ReadToken();  // at the end: empty, position unchanged
  EXPECT_STREQ(TokenBuffer, "");
  EXPECT_EQ(ScanPos, 15u);
}

TEST_F(ScannerTest, TabsBelongToTokensButAreSkippedBeforeThem) {
  Load("MOVLB\t5");
  ReadToken();
  EXPECT_STREQ(TokenBuffer, "MOVLB\t5");
  Load("\t \tBRA L");
  ReadToken();
  EXPECT_STREQ(TokenBuffer, "BRA");
}

TEST_F(ScannerTest, SkipBlanks) {
  Load("A,B");
  ScanPos = 1;
  EXPECT_EQ(SkipBlanks(), ',');
  EXPECT_EQ(ScanPos, 1u);
  ScanPos = 3;
  EXPECT_EQ(SkipBlanks(), '\0');
  EXPECT_EQ(ScanPos, 3u);
  Load("A  \t ");  // only blanks remain: left on the last character, a blank returned
  ScanPos = 1;
  EXPECT_EQ(SkipBlanks(), ' ');
  EXPECT_EQ(ScanPos, 4u);
  Load("A\tB");
  ScanPos = 1;
  EXPECT_EQ(SkipBlanks(), 'B');
  EXPECT_EQ(LineLength, 3u);
}

TEST_F(ScannerTest, ReadRestOfLineKeepsInnerBlanksAndComments) {
  Load("LABEL   REST, OF ; the line");
  ReadToken();
  ReadRestOfLine();
  EXPECT_STREQ(TokenBuffer, "REST, OF ; the line");
  EXPECT_EQ(ScanPos, LineLength);
  ReadRestOfLine();
  EXPECT_STREQ(TokenBuffer, "");
  EXPECT_EQ(ScanPos, LineLength);
}

TEST_F(ScannerTest, BuffersAreCutAndNeverOverrun) {
  const std::string longToken(400, 'X');
  Load(longToken + " NEXT");
  ReadToken();
  EXPECT_EQ(std::string(TokenBuffer), std::string(251, 'X'));
  EXPECT_EQ(ScanPos, 400u);  // where the uncut token ends
  ReadToken();
  EXPECT_STREQ(TokenBuffer, "NEXT");

  Load(std::string(600, 'Y'));
  EXPECT_EQ(LineLength, 499u);
  ReadRestOfLine();
  EXPECT_EQ(std::string(TokenBuffer).size(), 251u);
}

TEST_F(ScannerTest, ParseListingLineReadsTheAddressField) {
  struct Case {
    const char* line;
    std::int32_t address;
  } cases[] = {
      {"000A12 0E05  00012 MOVLW 5", 2578}, {"3000 X", -1}, {"", -1}, {"1", 1}, {" 0010", -1}, {"0010", 16},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseListingLine(c.line), c.address) << c.line;
}

TEST_F(ScannerTest, LoadSourceTextTakesColumn29On) {
  const std::string prefix = "000010 0E05           00012 ";  // 28 characters
  ASSERT_EQ(prefix.size(), 28u);
  struct Case {
    std::string entry;
    std::string text;
    std::int32_t address;
  } cases[] = {
      {prefix + "    MOVLW 5   \t ", "    MOVLW 5", 16},
      {prefix, "", 16},
      {prefix.substr(0, 20), "", 16},
      {"                            LABEL", "LABEL", -1},
      {prefix + "X", "X", 16},
  };
  for (const Case& c : cases) {
    ProgramLines listingLines;
    listingLines.Add(c.entry);
    const std::int32_t LineAddress = LoadSourceText(listingLines, 0);
    EXPECT_EQ(std::string(LineBuffer), c.text) << c.entry;
    EXPECT_EQ(LineLength, c.text.size()) << c.entry;
    EXPECT_EQ(LineAddress, c.address) << c.entry;
  }
}

TEST_F(ScannerTest, LoadingPastTheLastLineThrows) {
  ProgramLines listingLines;
  listingLines.Add("0000 X");
  EXPECT_THROW(LoadSourceText(listingLines, 1), std::out_of_range);
}

TEST_F(ScannerTest, ListingSourceTextIsLoadSourceTextWithoutTheBuffers) {
  const std::string prefix = "000104 B4D8                 ";  // 28 characters
  struct Case {
    std::string line;
    std::string text;
  } cases[] = {
      {prefix.substr(0, 28) + "    BTFSC STATUS,2  \t ", "    BTFSC STATUS,2"},
      {prefix.substr(0, 28), ""},
      {"000104 B4D8", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ListingSourceText(c.line), c.text) << "[" << c.line << "]";
}

// Eight bytes at a time, every byte value, at every place in a word and in the tail.
TEST(UpperCaseTest, EveryByteValueAnywhereInTheText) {
  std::string text;
  for (int round = 0; round < 3; ++round)
    for (int b = 0; b < 256; ++b) text.push_back(static_cast<char>(b));
  for (std::size_t start = 0; start < 9; ++start) {
    std::string cased = text.substr(start);
    UpperAsciiInPlace(cased);
    for (std::size_t i = 0; i < cased.size(); ++i) {
      const unsigned char original = static_cast<unsigned char>(text[start + i]);
      const char expected = original >= 'a' && original <= 'z' ? static_cast<char>(original - 32) : text[start + i];
      ASSERT_EQ(cased[i], expected) << "byte " << int(original) << " at " << i << " from " << start;
    }
  }
}

TEST(UpperCaseTest, QuotedTextAheadOfTheCommentKeepsItsCase) {
  struct Case {
    const char* text;
    const char* upper;
    std::size_t comment;
  } cases[] = {
      {"  movlw 5 ; load five", "  MOVLW 5 ; LOAD FIVE", 10},
      {"  retlw 'a' ; 'b'", "  RETLW 'a' ; 'B'", 12},
      {"  db \"a;b\", 'c' ; x", "  DB \"a;b\", 'c' ; X", 16},
      {"  db \"a\\\"b\" ; q", "  DB \"a\\\"b\" ; Q", 12},
      {"  movlw ';'", "  MOVLW ';'", std::string::npos},
      {"  db 'unclosed ; x", "  DB 'unclosed ; x", std::string::npos},
      {"", "", std::string::npos},
  };
  for (const Case& c : cases) {
    std::string upper;
    UpperCodeInto(c.text, upper);
    EXPECT_EQ(upper, c.upper) << c.text;
    EXPECT_EQ(CommentStart(c.text), c.comment) << c.text;
  }
}

// Word-at-a-time upper-casing must match a plain walk wherever the quotes, escapes and the
// comment fall in the line's eight-byte words.
TEST(UpperCaseTest, QuotesAndCommentsAnywhereReadAsAPlainWalk) {
  const auto walk = [](std::string text) {
    char quote = '\0';
    bool comment = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (quote != '\0') {
        if (c == '\\' && i + 1 < text.size()) ++i;
        else if (c == quote) quote = '\0';
        continue;
      }
      if (!comment && (c == '\'' || c == '"')) {
        quote = c;
        continue;
      }
      if (c == ';') comment = true;
      text[i] = UpperAscii(c);
    }
    return text;
  };
  const std::string pieces[] = {"a", "b z", "movlw", " ", "'", "\"", ";", "\\", "x\ty", std::string(9, 'q')};
  std::mt19937 random(11);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int parts = static_cast<int>(random() % 12);
    for (int i = 0; i < parts; ++i) text += pieces[random() % std::size(pieces)];
    std::string upper;
    UpperCodeInto(text, upper);
    ASSERT_EQ(upper, walk(text)) << "[" << text << "]";
  }
}

// The first token of a text read without a scanner must be the one a scanner holding the text
// reads: the same cuts at 499 and 251 characters, the same end at a zero byte.
TEST(FirstTokenOfTest, ReadsAsAScannerHoldingTheTextReads) {
  const std::string pieces[] = {" ", "\t", ",", "MOVLB", "X", std::string(1, '\0'), std::string(240, 'T'),
                                std::string(495, ' '), ";"};
  std::mt19937 random(7);
  Scanner scanner;
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    const int parts = static_cast<int>(random() % 6);
    for (int i = 0; i < parts; ++i) text += pieces[random() % std::size(pieces)];
    scanner.SetLineBuffer(text);
    scanner.ScanPos = 0;
    scanner.ReadToken();
    ASSERT_EQ(FirstTokenOf(text), scanner.Token()) << "round " << round;
  }
}

}  // namespace
