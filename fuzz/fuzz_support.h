#pragma once
// What the fuzz targets share: a private folder for the listing built from the fuzzer's bytes
// and the files the steps write beside it, the run state for it, and the checks that make a
// broken promise a finding (abort) rather than a silent wrong answer.
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

#include "listing/run.h"

namespace fuzz {

// Stops the fuzzer with the broken promise named; libFuzzer keeps the input that did it.
inline void Require(bool holds, const char* promise) {
  if (holds) return;
  std::fprintf(stderr, "broken promise: %s\n", promise);
  std::abort();
}

// One folder per fuzzing process, made at the first execution and reused by every later one
// (on /dev/shm when there is one: the steps write, sync and rename files at every execution).
// It is removed when the process ends normally; a crash leaves it for the post-mortem.
class FuzzFolder {
 public:
  static FuzzFolder& Get() {
    static FuzzFolder folder;
    return folder;
  }

  const std::string& Listing() const { return listing_; }
  const std::string& Source() const { return source_; }

  void WriteListing(const std::uint8_t* data, std::size_t size) const { Write(listing_, data, size); }
  void WriteSource(std::string_view text) const {
    Write(source_, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // A step that ends, however it ends, leaves no temporary file beside the files it writes.
  bool HoldsOnly(std::initializer_list<std::string_view> names) const {
    DIR* dir = ::opendir(path_.c_str());
    if (dir == nullptr) return false;
    bool only = true;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      bool known = false;
      for (std::string_view allowed : names) known = known || name == allowed;
      only = only && known;
    }
    ::closedir(dir);
    return only;
  }

  // A run on the folder's listing and source, as start-up leaves it for `level`.
  Run MakeRun(std::uint8_t level) const {
    Run run;
    run.ListingFileName = listing_;
    run.SourceFileName = source_;
    run.OptimiseLevel = level;
    run.SecondStage = level >= 3;
    return run;
  }

 private:
  FuzzFolder() {
    const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/velkar-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("velkar fuzz: cannot make a folder");
      std::abort();
    }
    path_ = pattern;
    listing_ = path_ + "/prog.LST";
    source_ = path_ + "/prog.S";
  }
  ~FuzzFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  static void Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Require(file != nullptr, "the fuzz folder takes a file");
    Require(size == 0 || std::fwrite(data, 1, size, file) == size, "the fuzz folder takes the whole file");
    std::fclose(file);
  }

  std::string path_;
  std::string listing_;
  std::string source_;
};

// The level an execution runs at, taken from the input's length: the fuzzer inserts and
// erases bytes all the time, so every level meets every kind of listing, one level per
// execution.
inline std::uint8_t LevelFor(std::size_t size, std::initializer_list<std::uint8_t> levels) {
  return levels.begin()[size % levels.size()];
}

// What a source holds before a pass runs: a pass that fails must leave it so.
constexpr std::string_view SourceBefore = "the source before the pass\r\n";

// A new source as a pass writes it: CR LF after every line, the last one "    END".
inline bool IsWholeSource(std::string_view text) {
  constexpr std::string_view End = "    END\r\n";
  return text.size() >= End.size() && text.substr(text.size() - End.size()) == End;
}

// Every line of a text the program writes ends in CR LF, and no LF stands alone.
inline bool EveryLineEndsInCrLf(std::string_view text) {
  if (!text.empty() && text.back() != '\n') return false;
  for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', lf + 1))
    if (lf == 0 || text[lf - 1] != '\r') return false;
  return true;
}

}  // namespace fuzz
