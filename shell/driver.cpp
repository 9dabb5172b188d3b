#include "shell/driver.h"

#include "listing/listing_check.h"
#include "listing/listing_reader.h"
#include "listing/listing_tidy.h"
#include "listing/pending_source.h"
#include "listing/progress.h"
#include "listing/run.h"
#include "listing/scanner.h"
#include "listing/symbol_table.h"
#include "passes/remove_bank_selects.h"
#include "passes/shorten_calls_and_jumps.h"
#include "passes/tighten_conditions.h"
#include "shell/optimise_main.h"
#include "shell/reassemble.h"
#include "shell/run_files.h"
#include "shell/window_progress.h"

namespace {

bool ReadSymbols(Run& run, Progress&) { return ReadSymbolTable(run); }
bool ReadLines(Run& run, Progress&) { return ReadListing(run); }
bool CheckTheListing(Run& run, Progress&) { return CheckListing(run); }

void ShowInvalidEntryPoint(TForm2& form) {
  form.MessageLabel.FontColor = clRed;
  form.MessageLabel.Caption = "Invalid Entry Point";
}

bool UpperExtensionIsLst(const std::string& path) {
  std::string extension = ExtensionOf(path);
  UpperAsciiInPlace(extension);
  return extension == ".LST";
}

// The second stage: reads the new listing, tightens conditions, assembles a third time.
// Returns false when the run must end at once, without the tidy-up.
bool RunSecondStage(Run& run, Progress& progress, const OptimiserSteps& steps) {
  if (!steps.ReadSymbolTable(run, progress)) return false;
  // A listing that cannot be read again still gets tidied.
  if (!steps.ReadListing(run, progress)) return true;
  if (!steps.TightenConditions(run, progress)) return false;
  run.SymbolList.Clear();
  ++run.Tally.Assemblies;
  return steps.Reassemble(run, progress);
}

bool RunStages(Run& run, Progress& progress, const OptimiserSteps& steps) {
  // A listing of a failed assembly, or one that cannot be read right, is refused before
  // anything is written.
  if (!steps.CheckListing(run, progress)) return false;
  if (!steps.ReadSymbolTable(run, progress)) return false;
  if (!steps.ReadListing(run, progress)) return false;
  run.Tally.CodeBytesBefore = run.ListingCodeBytes;
  // The new source is written once, on its way through the bank-select pass; what that pass
  // leaves unwritten goes to the file before the assembly.
  run.HoldNewSource = true;
  if (!steps.ShortenCallsAndJumps(run, progress)) return false;
  steps.RemoveBankSelects(run, progress);  // its result does not stop the run
  if (!WritePendingSource(run)) return false;
  run.SymbolList.Clear();
  ++run.Tally.Assemblies;
  if (!steps.Reassemble(run, progress)) return false;
  // With -r the conditions were folded with the forms: the source is already final.
  if (run.SecondStage && !run.FoldsInFirstStage && !RunSecondStage(run, progress, steps)) return false;
  if (!steps.TidyListing(run, progress)) return false;
  run.Tally.CodeBytesAfter = run.ListingCodeBytes;
  return true;
}

}  // namespace

OptimiserSteps RealSteps(TApplication& application, TForm2& form) {
  const OptimiserStep reassemble = [&application, &form](Run& run, Progress& progress) {
    return Reassemble(run, progress, application, form);
  };
  return {CheckTheListing, ReadSymbols,       ReadLines,  ShortenCallsAndJumps, RemoveBankSelects,
          reassemble,      TightenConditions, TidyListing};
}

bool RunOptimiser(Run& run, Progress& progress, const OptimiserSteps& steps, RunFiles& files) {
  if (run.OptimiseLevel == 255) return true;
  run.Failure = RunFailure{};
  run.Tally = RunTally{};
  if (!files.Hold(run, progress)) return false;
  run.SecondStage = run.OptimiseLevel >= 3;
  run.FoldsInFirstStage = run.SecondStage && run.RelaxToReach;
  progress.SetMessage("Optimising. Please Wait...");
  progress.ProcessMessages();
  bool result = false;
  try {
    result = RunStages(run, progress, steps);
  } catch (...) {
    // A step that knows what went wrong has said so already.
    if (!run.Failure.Noted()) run.Failure.NoteCurrentException(run.ListingFileName);
    result = false;
  }
  run.SymbolList.Clear();
  // A failed run changes nothing: the source and the listing go back to what they were.
  if (!result) run.Failure.aftermath = files.PutBack(run);
  return result;
}

bool RunOptimiser(Run& run, Progress& progress, const OptimiserSteps& steps) {
  RunFiles files;
  return RunOptimiser(run, progress, steps, files);
}

RunOutcome FormActivate(TApplication& application, TForm2& form, Run& run, const OptimiserSteps& steps,
                        RunFiles& files) {
  form.OnActivate = nullptr;
  form.Caption = "Velkar Optimiser";
  application.ProcessMessages();
  bool usable = true;
  if (run.ListingFileName.empty()) {
    ShowInvalidEntryPoint(form);
    form.Optimise_Gauge.SetEnabled(false);
    application.ProcessMessages();
    usable = false;
  }
  if (!UpperExtensionIsLst(run.ListingFileName)) {
    ShowInvalidEntryPoint(form);
    application.ProcessMessages();
    usable = false;
  }
  RunOutcome outcome = RunOutcome::InvalidEntryPoint;
  if (usable) {
    WindowProgress progress(application, form);
    outcome = RunOptimiser(run, progress, steps, files) ? RunOutcome::Completed : RunOutcome::Failed;
  }
  form.Close();
  return outcome;
}
