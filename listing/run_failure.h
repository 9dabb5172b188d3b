#pragma once
// Why a run failed: the file it concerns and the cause, for the one line a user reads on
// standard error ("velkar-optimiser: prog.S: cannot write: No space left on device").
#include <string>

struct RunFailure {
  std::string file;
  std::string cause;
  bool Noted() const { return !cause.empty(); }
};

// The failure of the step that failed last; a later failure replaces an earlier one, since
// the last failed step is the one that ended the run.
void NoteFailure(const std::string& file, const std::string& cause);
// As above, with the system's text for `error` (an errno value) behind the cause.
void NoteFailure(const std::string& file, const std::string& cause, int error);
// Inside a catch block: notes the exception being handled ("out of memory" for bad_alloc).
void NoteCurrentException(const std::string& file);
const RunFailure& LastFailure();
void ClearFailure();

// The line as the program prints it, without its line end.
std::string FailureLine(const RunFailure& failure);
