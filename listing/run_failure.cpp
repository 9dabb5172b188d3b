#include "listing/run_failure.h"

#include <cstring>
#include <exception>
#include <new>

void RunFailure::Note(const std::string& failedFile, const std::string& failedCause) {
  file = failedFile;
  cause = failedCause;
}

void RunFailure::Note(const std::string& failedFile, const std::string& failedCause, int error) {
  Note(failedFile, error != 0 ? failedCause + ": " + std::strerror(error) : failedCause);
}

void RunFailure::NoteCurrentException(const std::string& failedFile) {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    Note(failedFile, "out of memory");
  } catch (const std::exception& error) {
    Note(failedFile, error.what());
  } catch (...) {
    Note(failedFile, "unexpected error");
  }
}

std::string FailureLine(const RunFailure& failure) {
  std::string line = "velkar-optimiser: ";
  if (!failure.file.empty()) line += failure.file + ": ";
  line += failure.Noted() ? failure.cause : "the run failed";
  return failure.aftermath.empty() ? line : line + "; " + failure.aftermath;
}
