#pragma once
// What the readers and passes tell the user while they work: one line of text, the progress
// of a walk over the listing, and the points at which the display may catch up. They never
// know who shows it: the progress window implements this, and tests record it.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>

class Progress {
 public:
  virtual ~Progress() = default;
  virtual void SetMessage(std::string_view text) = 0;
  virtual void SetMaximum(int maximum) = 0;
  virtual void SetPosition(int position) = 0;
  // The display may repaint here (the window's message loop runs).
  virtual void ProcessMessages() = 0;
};

// For work that nobody watches (benchmarks, fuzzing).
class SilentProgress : public Progress {
 public:
  void SetMessage(std::string_view) override {}
  void SetMaximum(int) override {}
  void SetPosition(int) override {}
  void ProcessMessages() override {}
};

// A walk over the listing moves the gauge at every 40th line, and at its end.
constexpr std::uint32_t GaugeStep = 40;

inline int GaugeValue(std::size_t count) { return static_cast<int>(std::min<std::size_t>(count, INT_MAX)); }

inline void ShowLineProgress(Progress& progress, std::uint32_t lineIndex) {
  if (lineIndex % GaugeStep == 0) progress.SetPosition(GaugeValue(lineIndex));
}
