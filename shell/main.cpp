// velkar-optimiser: rewrites a PIC18 program's assembler source from its listing with the
// shortest calls, jumps and branches, then assembles it again.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "listing/run.h"
#include "platform/command_line.h"
#include "platform/program_view.h"
#include "platform/vcl.h"
#include "shell/driver.h"
#include "shell/optimise_main.h"

namespace {

int RunProgram(const std::vector<std::string>& args) {
  TApplication Application;
  Application.Title = "Velkar Optimiser";
  TForm2 Form2;
  Application.MainForm = &Form2;
  Run run;
  // The view only draws; the run is the same whether anyone sees it or not. A status line
  // ends when the view is destroyed, so an error text below starts on a line of its own.
  const auto view = MakeProgramView();
  Form2.AttachView(view.get());
  FormCreate(run, Application, args);
  const OptimiserSteps steps = RealSteps(Application, Form2);
  RunOutcome outcome = RunOutcome::NotRun;
  Form2.OnActivate = [&] { outcome = FormActivate(Application, Form2, run, steps); };
  // Showing the window activates it; it first paints when the activation lets the message
  // loop run.
  Form2.Show();
  Form2.Activate();
  FormClose(run);
  Form2.AttachView(nullptr);
  switch (outcome) {
    case RunOutcome::Completed: return 0;
    case RunOutcome::InvalidEntryPoint: return 2;
    default: break;
  }
  // The window has closed, which ended the status line: the reason stands on a line of its own.
  std::fprintf(stderr, "%s\n", FailureLine(run.Failure).c_str());
  return 1;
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
