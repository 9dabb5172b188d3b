#include "platform/string_list.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace {

// The text of line `i`: lengths from 0 to 60, so that texts straddle every page boundary.
std::string TextOf(std::size_t i) { return std::string(i % 61, static_cast<char>('A' + i % 26)) + std::to_string(i); }

// Lists as large as listings are mapped in ahead of their texts; whether the room was reserved
// too little, just enough or not at all, and however the block was moved while growing, every
// text reads back as it was added, followed by its zero byte.
TEST(TextListTest, LargeListsKeepEveryTextThroughGrowthAndReservedRoom) {
  struct Case {
    const char* name;
    std::size_t lines;
    std::size_t reservedChars;  // 0: no Reserve
  };
  const Case cases[] = {
      {"small, not reserved", 100, 0},
      {"large, not reserved", 40000, 0},
      {"large, reserved exactly", 40000, 40000 * 35},
      {"large, reserved too little", 40000, 300 * 1024},
      {"large, reserved far too much", 20000, 4 * 1024 * 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList list;
    if (c.reservedChars != 0) list.Reserve(c.lines, c.reservedChars);
    std::size_t chars = 0;
    for (std::size_t i = 0; i < c.lines; ++i) {
      const std::string text = TextOf(i);
      chars += text.size();
      list.Add(text);
    }
    ASSERT_EQ(list.Count(), c.lines);
    EXPECT_EQ(list.CharCount(), chars);
    for (std::size_t i = 0; i < c.lines; ++i) {
      const std::string_view text = list.Get(i);
      ASSERT_EQ(text, TextOf(i)) << "line " << i;
      ASSERT_EQ(text.data()[text.size()], '\0') << "line " << i;
    }
    EXPECT_THROW(list.Get(c.lines), std::out_of_range);
  }
}

// A list cleared and filled again (the next stage's listing) keeps its room and its texts.
TEST(TextListTest, RefilledListHoldsOnlyTheNewTexts) {
  TStringList list;
  list.Reserve(30000, 30000 * 40);
  for (std::size_t i = 0; i < 30000; ++i) list.Add(TextOf(i));
  list.Clear();
  for (std::size_t i = 0; i < 20000; ++i) list.Add(TextOf(i + 5));
  ASSERT_EQ(list.Count(), 20000u);
  for (std::size_t i = 0; i < 20000; ++i) ASSERT_EQ(list.Get(i), TextOf(i + 5)) << "line " << i;
}

}  // namespace
