// velkar-shorten: shortens the calls, jumps and bit-test jumps of a PIC18 assembler program as
// people write it, and gives it back as they wrote it, with only those instructions changed.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "listing/run_failure.h"
#include "platform/command_line.h"
#include "platform/paths.h"
#include "platform/vcl.h"
#include "shell/run_summary.h"
#include "shorten/shorten_options.h"
#include "shorten/shorten_run.h"

namespace {

constexpr const char* Program = "velkar-shorten";

int Say(std::FILE* stream, const std::string& text) {
  if (std::fputs(text.c_str(), stream) >= 0 && std::fflush(stream) == 0) return 0;
  std::fprintf(stderr, "%s: cannot write: standard output\n", Program);
  return 1;
}

std::string AssemblerDirOf(const ShortenOptions& options) {
  const char separator = PathSeparator();
  if (!options.assemblerDir.empty()) return options.assemblerDir + separator;
  return FolderOf(TApplication().ExeName()) + separator + "Includes" + separator;
}

// False, having said why, when a report was asked for and cannot be written.
bool WriteReportOf(const ShortenOutcome& outcome, const std::string& report) {
  RunFailure failure;
  if (report.empty() || WriteJsonReport(report, ShortenReportJson(outcome), failure)) return true;
  std::fprintf(stderr, "%s: %s: %s\n", Program, failure.file.c_str(), failure.cause.c_str());
  return false;
}

int RunProgram(const std::vector<std::string>& args) {
  const ShortenOptions options = ReadShortenOptions(args);
  switch (options.request) {
    case ShortenOptions::Request::Help: return Say(stdout, ShortenUsageText());
    case ShortenOptions::Request::Version: return Say(stdout, ShortenVersionText());
    case ShortenOptions::Request::Wrong:
      std::fprintf(stderr, "%s: %s\n", Program, options.wrong.c_str());
      return 2;
    case ShortenOptions::Request::Run: break;
  }
  std::string assemblerOutput;
  const ShortenOutcome outcome = ShortenProgram(options, AssemblerDirOf(options), assemblerOutput);
  // What the assembler said comes first, as a build shows it; the reason follows on one line.
  if (!assemblerOutput.empty()) std::fputs(assemblerOutput.c_str(), stderr);
  if (!outcome.completed) {
    std::fprintf(stderr, "%s: %s\n", Program, outcome.failure.c_str());
    if (!outcome.reportRefused) WriteReportOf(outcome, options.report);
    return 1;
  }
  // The report first: a run whose report cannot be written fails, and leaves no output.
  if (!WriteReportOf(outcome, options.report)) return 1;
  std::string failure;
  if (!WriteShortenedProgram(options.output, outcome.text, failure)) {
    std::fprintf(stderr, "%s: %s\n", Program, failure.c_str());
    ShortenOutcome failed = outcome;
    failed.completed = false;
    failed.failure = failure;
    WriteReportOf(failed, options.report);
    return 1;
  }
  for (const std::string& line : SummaryLines(outcome)) std::fprintf(stderr, "%s\n", line.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return RunProgram(ProgramArguments(argc, argv));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", Program, error.what());
  } catch (...) {
    std::fprintf(stderr, "%s: unexpected error\n", Program);
  }
  return 1;
}
