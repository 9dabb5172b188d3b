#pragma once
// gpasm's errors, warnings and messages as it prints them on standard output when it is not
// quiet, and what MpasmWin shows of them on standard error.
#include <string>
#include <string_view>

// One report. gpasm prints it in one of two layouts:
//   FILE:LINE:Error[113]   text        (Warning[202] and Message[302] have one blank, not three)
//   Error[113]   text                  (nothing to name: no source line is being read)
struct GpasmReport {
  enum class Kind { Error, Warning, Message };
  Kind kind = Kind::Error;
  std::string file;  // empty in the second layout
  std::string line;  // the line number's digits as gpasm printed them
  std::string code;  // three digits or more
  std::string text;
};

// False when `line` (without its line feed) is not a report in one of gpasm's layouts.
bool ParseGpasmReport(std::string_view line, GpasmReport& report);

// The report the way a build log shows compiler messages: "FILE:LINE: Error[113] text"; a
// report without a source line names `source`: "SOURCE: Error[113] text".
std::string FormatGpasmReport(const GpasmReport& report, const std::string& source);

struct ShownReports {
  std::string text;       // for standard error, every line ending in a line feed
  bool anyError = false;  // an error report was among them
};

// What MpasmWin shows of gpasm's standard output: every error, warnings and messages unless
// `quiet`, and any other line (gpasm's processor list, say) as it stands, since gpasm prints
// those even when quiet.
ShownReports ShowGpasmReports(std::string_view gpasmOutput, bool quiet, const std::string& source);
