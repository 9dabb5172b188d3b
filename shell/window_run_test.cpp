// What the progress window shows through a whole run: the driver with the program's own
// readers and passes on a listing of 100 program lines, and a stand-in assembler that leaves
// the listing as it is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "listing/listing_test_support.h"
#include "listing/run.h"
#include "passes/shorten_calls_and_jumps.h"
#include "platform/platform_test_support.h"
#include "platform/terminal_view.h"
#include "platform/vcl.h"
#include "shell/driver.h"
#include "shell/run_files.h"
#include "shell/window_progress.h"

namespace {

// 100 program lines (a NOP each) and the symbol table after them.
std::string Listing(int lines) {
  std::string listing = "LOC    OBJECT CODE    LINE  SOURCE TEXT\n";
  for (int i = 0; i < lines; ++i) listing += ListingLine(2 * i, "    NOP") + "\n";
  return listing + "SYMBOL TABLE\n  LABEL   VALUE\n\nSTART   00000000\n";
}

class WindowRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::mkdir(folder_.File("Includes").c_str(), 0755);
    const std::string assembler = folder_.File("Includes/MpasmWin");
    WriteBytes(assembler, "#!/bin/sh\nexit 0\n");
    ::chmod(assembler.c_str(), 0755);
  }
  // Start-up as the program does it: created, shown, activated.
  void Run(TWindowView& view, const std::string& listing, int level) {
    TestWindow window;
    ::Run run;
    window.Form2.AttachView(&view);
    run.ListingFileName = listing.empty() ? listing : folder_.File(listing);
    run.SourceFileName = folder_.File("prog.S");
    run.AssemblerDir = folder_.File("Includes/");
    run.OptimiseLevel = static_cast<std::uint8_t>(level);
    WriteBytes(folder_.File("prog.LST"), Listing(100));
    const OptimiserSteps steps = RealSteps(window.Application, window.Form2);
    RunFiles files;
    window.Form2.OnActivate = [&] { FormActivate(window.Application, window.Form2, run, steps, files); };
    window.Form2.Activate();
    window.Form2.AttachView(nullptr);
  }
  TestTempDir folder_;
};

TEST_F(WindowRunTest, LabelTextsShowInOrderAtEachLevel) {
  const std::vector<std::string> firstStage = {"Loading File", "Optimising. Please Wait...",
                                               "Re-Assembling. Please Wait..."};
  std::vector<std::string> bothStages = firstStage;
  bothStages.insert(bothStages.end(), {"Tightening Conditions", "Re-Assembling. Please Wait..."});
  struct Case {
    int level;
    std::vector<std::string> labels;
  } cases[] = {{1, firstStage}, {3, bothStages}, {255, {"Loading File"}}};
  for (const Case& c : cases) {
    RecordingView view;
    Run(view, "prog.LST", c.level);
    EXPECT_EQ(view.PaintedLabels(), c.labels) << "level " << c.level;
    EXPECT_EQ(view.events.back(), "closed") << "level " << c.level;
  }
}

TEST_F(WindowRunTest, InvalidPathShowsInRedAndAnEmptyPathDisablesTheGauge) {
  struct Case {
    const char* listing;
    int level;
    std::vector<std::string> events;
  } cases[] = {
      // An empty path fails both checks; each lets the window repaint.
      {"", 1,
       {"paint Velkar Optimiser|Loading File|black 0%", "paint Velkar Optimiser|Invalid Entry Point|red 0% disabled",
        "paint Velkar Optimiser|Invalid Entry Point|red 0% disabled", "closed"}},
      {"prog.txt", 1,
       {"paint Velkar Optimiser|Loading File|black 0%", "paint Velkar Optimiser|Invalid Entry Point|red 0%", "closed"}},
      {"prog", 255,
       {"paint Velkar Optimiser|Loading File|black 0%", "paint Velkar Optimiser|Invalid Entry Point|red 0%", "closed"}},
  };
  for (const Case& c : cases) {
    RecordingView view;
    Run(view, c.listing, c.level);
    EXPECT_EQ(view.events, c.events) << "[" << c.listing << "]";
  }
}

// Reads what a view wrote into a pipe, one drawing of the status line per entry.
std::vector<std::string> Drawings(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  std::vector<std::string> drawings;
  std::size_t start = 0;
  while ((start = text.find('\r', start)) != std::string::npos) {
    const std::size_t end = text.find('\r', start + 1);
    drawings.push_back(text.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1));
    start = end;
  }
  return drawings;
}

TEST_F(WindowRunTest, StatusLineFollowsTheRunAtLevel3) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  {
    auto view = MakeTerminalView(fds[1], {true, false, 80});
    Run(*view, "prog.LST", 3);
  }
  ::close(fds[1]);
  const std::vector<std::string> drawings = Drawings(fds[0]);
  ::close(fds[0]);
  const std::string caption = "Velkar Optimiser  ";
  const std::string loading = caption + "Loading File                   ";
  const std::string optimising = caption + "Optimising. Please Wait...     ";
  const std::string assembling = caption + "Re-Assembling. Please Wait...  ";
  const std::string tightening = caption + "Tightening Conditions          ";
  const std::string empty = "[....................]   0%";
  const std::string at40 = "[########............]  40%";
  const std::string at80 = "[################....]  80%";
  const std::string full = "[####################] 100%";
  const std::vector<std::string> expected = {
      loading + empty, optimising + empty,
      // The call pass moves the gauge before it lets the window repaint: same text.
      optimising + at40, optimising + at80, optimising + full,
      // The new text shows at the repaint after the assembly.
      assembling + full,
      // The condition pass sets the maximum before its first repaint: the gauge redraws under
      // the old text (a line already on screen is not drawn again), still full with the
      // progress the last pass left, until line 40 takes it back to 40 %.
      tightening + full, tightening + at40, tightening + at80, tightening + full,
      // The last text stays until the window closes, which ends the line.
      assembling + full + "\n"};
  EXPECT_EQ(drawings, expected);
}

// The call pass itself over listings of plain instruction lines.
TEST_F(WindowRunTest, CallPassMovesTheGaugeEveryFortyLinesAndFillsIt) {
  struct Case {
    int lines;
    std::vector<std::string> redraws;
  } cases[] = {{39, {"0%", "100%"}}, {100, {"0%", "40%", "80%", "100%"}}};
  for (const Case& c : cases) {
    TestWindow window;
    RecordingView view;
    window.Form2.AttachView(&view);
    TestRun run;
    run.SourceFileName = folder_.File("prog.S");
    run.SetSymbols({});
    Lines listing;
    for (int i = 0; i < c.lines; ++i) listing.push_back(ListingLine(2 * i, "    NOP"));
    run.SetListing(listing);
    WindowProgress progress(window.Application, window.Form2);
    EXPECT_TRUE(ShortenCallsAndJumps(run, progress)) << c.lines << " lines";
    EXPECT_EQ(view.GaugeRedraws(), c.redraws) << c.lines << " lines";
    EXPECT_EQ(view.PaintedLabels(), std::vector<std::string>{"Optimising. Please Wait..."}) << c.lines << " lines";
    window.Form2.AttachView(nullptr);
  }
}

}  // namespace
