#include "listing/run_failure.h"

#include <cstring>
#include <exception>
#include <new>

namespace {
RunFailure Last;
}

void NoteFailure(const std::string& file, const std::string& cause) { Last = RunFailure{file, cause}; }

void NoteFailure(const std::string& file, const std::string& cause, int error) {
  NoteFailure(file, error != 0 ? cause + ": " + std::strerror(error) : cause);
}

void NoteCurrentException(const std::string& file) {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    NoteFailure(file, "out of memory");
  } catch (const std::exception& error) {
    NoteFailure(file, error.what());
  } catch (...) {
    NoteFailure(file, "unexpected error");
  }
}

const RunFailure& LastFailure() { return Last; }

void ClearFailure() { Last = RunFailure{}; }

std::string FailureLine(const RunFailure& failure) {
  std::string line = "velkar-optimiser: ";
  if (!failure.file.empty()) line += failure.file + ": ";
  return line + (failure.Noted() ? failure.cause : "the run failed");
}
