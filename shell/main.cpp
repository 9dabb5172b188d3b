// velkar-optimiser: rewrites a PIC18 program's assembler source from its listing with the
// shortest calls, jumps and branches, then assembles it again.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "listing/run.h"
#include "platform/command_line.h"
#include "platform/program_view.h"
#include "platform/terminal_view.h"
#include "platform/vcl.h"
#include "shell/driver.h"
#include "shell/optimise_main.h"
#include "shell/program_options.h"
#include "shell/run_files.h"
#include "shell/run_summary.h"

namespace {

// After the run: the summary on a terminal, the report when one is asked for. Returns the
// exit status, which a report that cannot be written turns into a failure: the files the run
// still holds then go back as for any failed run. A failed run says why in one line.
int Conclude(const Run& run, RunOutcome outcome, const std::string& reportFile, RunFiles& files) {
  const bool completed = outcome == RunOutcome::Completed;
  RunFailure reportFailure;
  if (!reportFile.empty() && !WriteReport(reportFile, run, completed, reportFailure)) {
    std::string line;
    if (completed) {
      reportFailure.aftermath = files.PutBack(run);
      line = FailureLine(reportFailure);
    } else {
      line = FailureLine(run.Failure) + "; " + reportFailure.file + ": " + reportFailure.cause;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    return 1;
  }
  if (completed) {
    // A build log gets nothing new; a user at a terminal learns what the run did. Level 255
    // did nothing to tell of.
    if (run.OptimiseLevel != 255 && StandardErrorSettings().isTerminal)
      std::fprintf(stderr, "%s\n", SummaryLine(run).c_str());
    return 0;
  }
  // The window has closed, which ended the status line: the reason stands on a line of its own.
  std::fprintf(stderr, "%s\n", FailureLine(run.Failure).c_str());
  return 1;
}

int RunProgram(const std::vector<std::string>& args) {
  const ProgramOptions options = ReadProgramOptions(args);
  // Questions about the program are answered before anything is shown, read or written.
  if (options.request != ProgramOptions::Request::Run) {
    const std::string text = options.request == ProgramOptions::Request::Help ? UsageText() : VersionText();
    if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
    std::perror("velkar-optimiser: standard output: cannot write");
    return 1;
  }
  TApplication Application;
  Application.Title = "Velkar Optimiser";
  TForm2 Form2;
  Application.MainForm = &Form2;
  Run run;
  // Held from the run's start until it is concluded, the report written.
  RunFiles files;
  // The view only draws; the run is the same whether anyone sees it or not. A status line
  // ends when the view is destroyed, so an error text below starts on a line of its own.
  const auto view = MakeProgramView();
  Form2.AttachView(view.get());
  FormCreate(run, Application, args);
  const OptimiserSteps steps = RealSteps(Application, Form2);
  RunOutcome outcome = RunOutcome::NotRun;
  Form2.OnActivate = [&] { outcome = FormActivate(Application, Form2, run, steps, files); };
  // Showing the window activates it; it first paints when the activation lets the message
  // loop run.
  Form2.Show();
  Form2.Activate();
  FormClose(run);
  Form2.AttachView(nullptr);
  if (outcome == RunOutcome::InvalidEntryPoint) return 2;
  return Conclude(run, outcome, options.reportFile, files);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return RunProgram(ProgramArguments(argc, argv));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "velkar-optimiser: %s\n", error.what());
  } catch (...) {
    std::fputs("velkar-optimiser: unexpected error\n", stderr);
  }
  return 1;
}
