#pragma once
// What the tests of the listing layer and the layers above share: listing lines built from an
// address and a source text, files' lines joined and split as the program writes them, and a
// progress display that writes down what it was told.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "listing/line_layout.h"
#include "listing/progress.h"
#include "listing/run.h"
#include "platform/platform_test_support.h"

using Lines = std::vector<std::string>;

// A listing line as the assembler writes it: the address field (six hex digits, or blanks for
// a line without an address), the rest of the 28-column prefix, then the source text.
inline std::string ListingLine(std::int32_t address, std::string_view source) {
  char prefix[SourceTextStart + 4];
  if (address < 0)
    std::snprintf(prefix, sizeof prefix, "%28s", "");
  else
    std::snprintf(prefix, sizeof prefix, "%06X 0000 %17s", static_cast<unsigned>(address), "");
  return std::string(prefix, SourceTextStart) + std::string(source);
}

// What the listing reader keeps of each listing line given, to compare with what it kept.
inline std::vector<std::pair<std::int32_t, std::string>> KeptOf(const Lines& listingLines) {
  ProgramLines kept;
  for (const std::string& line : listingLines) kept.Add(line);
  return kept.Items();
}

// The lines joined as the program writes its files: each one followed by CR LF.
inline std::string JoinCrLf(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The lines of a text whose every line ends in CR LF; a line end of any other kind fails the
// test.
inline Lines SplitCrLf(const std::string& text) {
  Lines lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "last line without CR LF: [" << text.substr(start) << "]";
      break;
    }
    const std::string line = text.substr(start, end - start);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "stray line end in [" << line << "]";
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

// Writes down every message, gauge setting and repaint point, in order.
class RecordingProgress : public Progress {
 public:
  void SetMessage(std::string_view text) override { message.assign(text); }
  void SetMaximum(int value) override { maxima.push_back(maximum = value); }
  void SetPosition(int value) override { positions.push_back(position = value); }
  void ProcessMessages() override {
    messagesAtRepaint.push_back(message);
    positionsAtRepaint.push_back(position);
  }

  std::string message;
  int maximum = 100;
  int position = 0;
  std::vector<int> maxima;
  std::vector<int> positions;
  std::vector<std::string> messagesAtRepaint;
  std::vector<int> positionsAtRepaint;
};

// A run state whose listing is given line by line and whose symbols by name and value, as a
// stage's reading would leave them.
struct TestRun : Run {
  void SetListing(const Lines& lines) {
    ListingLines.Clear();
    for (const std::string& line : lines) ListingLines.Add(line);
    LineCount = static_cast<std::uint32_t>(lines.size());
  }
  void SetSymbols(const std::vector<std::pair<std::string, std::int32_t>>& symbols) {
    SymbolList.Clear();
    SymbolList.Add("");
    for (const auto& [name, value] : symbols) SymbolList.Add(name + "," + std::to_string(static_cast<std::uint32_t>(value)));
  }
};
