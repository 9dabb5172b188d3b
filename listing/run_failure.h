#pragma once
// Why a run failed: the file it concerns and the cause, for the one line a user reads on
// standard error ("velkar-optimiser: prog.S: cannot write: No space left on device").
#include <string>

struct RunFailure {
  std::string file;
  std::string cause;
  // What became of the program's files once the run had failed ("prog.S and prog.LST are as
  // they were, ..."), said after the cause; empty when the run failed before writing anything.
  std::string aftermath;
  bool Noted() const { return !cause.empty(); }

  // A later failure replaces an earlier one: the step that failed last ended the run.
  void Note(const std::string& failedFile, const std::string& failedCause);
  // As above, with the system's text for `error` (an errno value) behind the cause.
  void Note(const std::string& failedFile, const std::string& failedCause, int error);
  // Inside a catch block: notes the exception being handled ("out of memory" for bad_alloc).
  void NoteCurrentException(const std::string& failedFile);
};

// The line as the program prints it, without its line end.
std::string FailureLine(const RunFailure& failure);
