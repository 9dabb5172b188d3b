#include "shell/reassemble.h"

#include <string>
#include <vector>

#include "listing/progress.h"
#include "listing/run.h"
#include "platform/shell_start.h"

namespace {

// Brings the progress window back after the wait, in which it was neither painted nor
// responding.
void BringWindowBack(TApplication& application, TForm2& form) {
  application.Restore();
  form.Repaint();
  form.SetFocus();
}

void NoteAssemblerFailure(Run& run, const std::string& executable, const ProcessResult& result) {
  if (result.ending == ProcessResult::Ending::NotStarted)
    run.Failure.Note(executable, "cannot start the assembler", result.code);
  else
    run.Failure.Note(run.SourceFileName, std::string("assembler ") + AssemblerName + " " + EndingText(result));
}

}  // namespace

const std::vector<std::string>& AssemblerOptions() {
  static const std::vector<std::string> options = {"/e+", "/l+", "/x-", "/w2", "/c-", "/m+", "/q"};
  return options;
}

bool Reassemble(Run& run, Progress& progress, TApplication& application, TForm2& form) {
  try {
    progress.SetMessage("Re-Assembling. Please Wait...");
    const std::string executable = run.AssemblerDir + AssemblerName;
    const ProcessResult result = StartThroughShell(executable, AssemblerOptions(), run.SourceFileName);
    form.PassOn(result.output);
    BringWindowBack(application, form);
    progress.ProcessMessages();
    if (!result.Succeeded()) NoteAssemblerFailure(run, executable, result);
    return result.Succeeded();
  } catch (...) {
    run.Failure.NoteCurrentException(run.SourceFileName);
    return false;
  }
}
