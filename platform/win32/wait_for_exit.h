#pragma once
// Waiting for a started program without a time limit and taking its exit code, as both ways
// of starting one (CreateProcess and the shell) end.
#include <windows.h>

#include "platform/process.h"
#include "platform/win32/windows_error.h"

inline ProcessResult WaitForExit(HANDLE process) {
  ProcessResult result;
  ::WaitForSingleObject(process, INFINITE);
  DWORD exitCode = 0;
  if (::GetExitCodeProcess(process, &exitCode)) {
    result.ending = ProcessResult::Ending::Exited;
    result.code = static_cast<int>(exitCode);
  } else {
    result.code = ErrnoFromWindowsError(::GetLastError());
  }
  return result;
}
