#include "shell/driver.h"

#include "listing/assembly_errors.h"
#include "listing/listing_reader.h"
#include "listing/listing_tidy.h"
#include "listing/run_failure.h"
#include "listing/symbol_table.h"
#include "listing/working_state.h"
#include "passes/remove_bank_selects.h"
#include "passes/shorten_calls_and_jumps.h"
#include "passes/tighten_conditions.h"
#include "platform/file_lock.h"
#include "platform/vcl.h"
#include "shell/optimise_main.h"
#include "shell/reassemble.h"

OptimiserSteps RealSteps() {
  return {::CheckAssemblyErrors, ::ReadSymbolTable,   ::ReadListing, ::ShortenCallsAndJumps, ::RemoveBankSelects,
          ::Reassemble,          ::TightenConditions, ::TidyListing};
}

OptimiserSteps Steps = RealSteps();
RunOutcome LastRunOutcome = RunOutcome::NotRun;

namespace {

bool activationAttached = true;

// Shown while another run on the same listing holds it.
constexpr const char* WaitingForListing = "Waiting for another run on this listing...";

void ShowInvalidEntryPoint() {
  Form2.MessageLabel.FontColor = clRed;
  Form2.MessageLabel.Caption = "Invalid Entry Point";
}

bool UpperExtensionIsLst(const std::string& path) {
  std::string extension = ExtensionOf(path);
  for (char& c : extension)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return extension == ".LST";
}

// The second stage: reads the new listing, tightens conditions, assembles a third time.
// Returns false when the run must end at once, without the tidy-up.
bool RunSecondStage() {
  LineIndex = 0;
  if (!Steps.ReadSymbolTable()) return false;
  // A listing that cannot be read again still gets tidied.
  if (!Steps.ReadListing()) return true;
  if (!Steps.TightenConditions()) return false;
  SymbolList.Clear();
  return Steps.Reassemble();
}

bool RunStages() {
  LineIndex = 0;
  // A listing of a failed assembly is refused before anything is written.
  if (!Steps.CheckAssemblyErrors()) return false;
  if (!Steps.ReadSymbolTable()) return false;
  if (!Steps.ReadListing()) return false;
  if (!Steps.ShortenCallsAndJumps()) return false;
  Steps.RemoveBankSelects();  // its result does not stop the run
  SymbolList.Clear();
  if (!Steps.Reassemble()) return false;
  if (SecondStage && !RunSecondStage()) return false;
  return Steps.TidyListing();
}

}  // namespace

bool RunOptimiser() {
  if (OptimiseLevel == 255) return true;
  ClearFailure();
  ListingLock lock(ListingFileName);
  if (lock.TryLock() == ListingLock::Outcome::Busy) {
    Form2.MessageLabel.Caption = WaitingForListing;
    Application.ProcessMessages();
    lock.Lock();
  }
  SecondStage = OptimiseLevel >= 3;
  Form2.MessageLabel.Caption = "Optimising. Please Wait...";
  Application.ProcessMessages();
  bool result = false;
  try {
    result = RunStages();
  } catch (...) {
    // A step that knows what went wrong has said so already.
    if (!LastFailure().Noted()) NoteCurrentException(ListingFileName);
    result = false;
  }
  SymbolList.Clear();
  return result;
}

void FormActivate() {
  if (!activationAttached) return;
  activationAttached = false;
  Form2.Caption = "Velkar Optimiser";
  Application.ProcessMessages();
  bool usable = true;
  if (ListingFileName.empty()) {
    ShowInvalidEntryPoint();
    Form2.Optimise_Gauge.SetEnabled(false);
    Application.ProcessMessages();
    usable = false;
  }
  if (!UpperExtensionIsLst(ListingFileName)) {
    ShowInvalidEntryPoint();
    Application.ProcessMessages();
    usable = false;
  }
  if (usable) LastRunOutcome = RunOptimiser() ? RunOutcome::Completed : RunOutcome::Failed;
  else LastRunOutcome = RunOutcome::InvalidEntryPoint;
  Form2.Close();
}

void ResetDriver() {
  activationAttached = true;
  Steps = RealSteps();
  LastRunOutcome = RunOutcome::NotRun;
}
