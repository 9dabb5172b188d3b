#pragma once
// What the program takes beyond the optimiser's command line: questions about itself and
// where to report a run. Each begins with "--", which FormCreate reads as an option letter
// without effect, so the listing and the other options keep their meaning wherever these stand.
#include <string>
#include <vector>

struct ProgramOptions {
  enum class Request { Run, Help, Version };
  Request request = Request::Run;  // the first of --help and --version decides
  std::string reportFile;          // --report=FILE: the last one counts; empty: no report
};

ProgramOptions ReadProgramOptions(const std::vector<std::string>& args);

// --help: usage, options and the level table; --version: the name and version. Each ends in
// a newline.
std::string UsageText();
std::string VersionText();
