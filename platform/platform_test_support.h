#pragma once
// What the tests of every layer share: one private folder for the files a test reads and
// writes, exact bytes in and out, a lowered limit on file sizes, and a window with views that
// write down what it would draw.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/vcl.h"

// Writes `bytes` to `path` exactly as given (no line-end translation).
inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A private folder for the files a test reads and writes; removed with everything in it when
// the test ends.
class TestTempDir {
 public:
  TestTempDir() {
    // create_directory tells whether it made the folder, so two tests never share one.
    std::random_device seed;
    std::mt19937_64 draw(seed());
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const auto path = std::filesystem::temp_directory_path() / ("velkar-test-" + std::to_string(draw() % 1000000000));
      if (std::filesystem::create_directory(path)) path_ = path.string();
    }
    if (path_.empty()) throw std::runtime_error("cannot create a test folder");
  }
  TestTempDir(const TestTempDir&) = delete;
  TestTempDir& operator=(const TestTempDir&) = delete;
  ~TestTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  std::string operator/(const std::string& name) const { return File(name); }

  // Writes `bytes` exactly as given (no line-end translation) and returns the file's path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = File(name);
    WriteBytes(path, bytes);
    return path;
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Names of the files in the folder (to see that no temporary file was left behind).
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(path_))
      names.push_back(item.path().filename().string());
    return names;
  }

 private:
  std::string path_;
};

// The application and its window as start-up makes them, the window shown as during a run.
struct TestWindow {
  TestWindow() {
    Application.MainForm = &Form2;
    Form2.Show();
  }
  TApplication Application;
  TForm2 Form2;
};

// Counts repaints and gauge redraws, for tests that only ask how often the window was drawn.
class CountingView : public TWindowView {
 public:
  void Paint(const TForm2&) override { ++paints; }
  void GaugeChanged(const TForm2&) override { ++gaugeRedraws; }
  void Closed(const TForm2&) override {}
  int paints = 0;
  int gaugeRedraws = 0;
};

class RecordingView : public TWindowView {
 public:
  // "paint CAPTION|LABEL|red 40%", "gauge 40%" (with " disabled" for a disabled gauge), "closed".
  std::vector<std::string> events;

  void Paint(const TForm2& form) override {
    events.push_back("paint " + form.Caption + "|" + form.MessageLabel.Caption +
                     (form.MessageLabel.FontColor == clRed ? "|red " : "|black ") + Gauge(form));
  }
  void GaugeChanged(const TForm2& form) override { events.push_back("gauge " + Gauge(form)); }
  void Closed(const TForm2&) override { events.push_back("closed"); }

  // The label texts in the order they were painted, each once per change.
  std::vector<std::string> PaintedLabels() const {
    std::vector<std::string> labels;
    for (const std::string& event : events) {
      if (event.rfind("paint ", 0) != 0) continue;
      const std::size_t start = event.find('|') + 1;
      const std::string label = event.substr(start, event.find('|', start) - start);
      if (labels.empty() || labels.back() != label) labels.push_back(label);
    }
    return labels;
  }

  std::vector<std::string> GaugeRedraws() const {
    std::vector<std::string> redraws;
    for (const std::string& event : events)
      if (event.rfind("gauge ", 0) == 0) redraws.push_back(event.substr(6));
    return redraws;
  }

 private:
  static std::string Gauge(const TForm2& form) {
    return std::to_string(form.Optimise_Gauge.PercentDone()) + "%" +
           (form.Optimise_Gauge.Enabled() ? "" : " disabled");
  }
};
