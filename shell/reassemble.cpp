#include "shell/reassemble.h"

#include <string>
#include <vector>

#include "listing/run_failure.h"
#include "listing/working_state.h"
#include "platform/process.h"
#include "platform/vcl.h"

namespace {

constexpr const char* AssemblerName = "MpasmWin";

// The assembler's options as one argument each: error file, listing, no cross-reference,
// errors only, case-insensitive, macros expanded, quiet; the source comes last.
std::vector<std::string> AssemblerArguments() {
  return {"/e+", "/l+", "/x-", "/w2", "/c-", "/m+", "/q", SourceFileName};
}

// Brings the progress window back after the wait, in which it was neither painted nor
// responding.
void BringWindowBack() {
  Application.Restore();
  Form2.Repaint();
  Form2.SetFocus();
}

void NoteAssemblerFailure(const std::string& executable, const ProcessResult& result) {
  if (result.ending == ProcessResult::Ending::NotStarted)
    NoteFailure(executable, "cannot start the assembler", result.code);
  else
    NoteFailure(SourceFileName, std::string("assembler ") + AssemblerName + " " + EndingText(result));
}

}  // namespace

bool Reassemble() {
  try {
    Form2.MessageLabel.Caption = "Re-Assembling. Please Wait...";
    const std::string executable = AssemblerDir + AssemblerName;
    // What the assembler writes (its error lines) reaches the user after it has ended, above
    // the progress line rather than through it.
    const ProcessResult result =
        RunProcess(executable, AssemblerArguments(), {ProcessOptions::Output::Capture, {}});
    Form2.PassOn(result.output);
    BringWindowBack();
    Application.ProcessMessages();
    if (!result.Succeeded()) NoteAssemblerFailure(executable, result);
    return result.Succeeded();
  } catch (...) {
    NoteCurrentException(SourceFileName);
    return false;
  }
}
