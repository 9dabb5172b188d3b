#pragma once
// The driver: checks the listing path when the window is first activated, runs the readers,
// passes and assemblies in the order the optimisation level asks for, and closes the window.
#include <functional>

#include "platform/vcl.h"

class Progress;
class RunFiles;
struct Run;

// One step of a run: a reader, a pass, an assembly. Tests give stand-ins for some of them.
using OptimiserStep = std::function<bool(Run&, Progress&)>;
struct OptimiserSteps {
  OptimiserStep CheckListing;  // first stage only, before anything is read
  OptimiserStep ReadSymbolTable;
  OptimiserStep ReadListing;
  OptimiserStep ShortenCallsAndJumps;
  OptimiserStep RemoveBankSelects;
  OptimiserStep Reassemble;
  OptimiserStep TightenConditions;
  OptimiserStep TidyListing;
};
// The program's own steps; the assembly brings back `form` after each run of the assembler.
OptimiserSteps RealSteps(TApplication& application, TForm2& form);

// How an activation ended; the process exit status is taken from it.
enum class RunOutcome { NotRun, Completed, Failed, InvalidEntryPoint };

// The window's activation handler: detaches itself from the window, so that it runs once
// however often the window is activated, checks the path, runs and closes the window.
RunOutcome FormActivate(TApplication& application, TForm2& form, Run& run, const OptimiserSteps& steps,
                        RunFiles& files);
// A run: takes hold of the program's files (`files`), runs the steps, and when they fail puts
// the files back as they were, saying so in run.Failure.
bool RunOptimiser(Run& run, Progress& progress, const OptimiserSteps& steps, RunFiles& files);
// A run with nothing to conclude after it: it lets go of its files when it returns.
bool RunOptimiser(Run& run, Progress& progress, const OptimiserSteps& steps);
