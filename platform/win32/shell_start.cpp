#include "platform/shell_start.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/wait_for_exit.h"
#include "platform/win32/windows_error.h"

ProcessResult StartThroughShell(const std::string& executable, const std::vector<std::string>& options,
                                const std::string& file, const ShellStartOptions& startOptions) {
  const std::string parameters = ShellParameters(options, file);
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;  // the record's own size: 60 bytes in a 32-bit program, 112 in ours
  // The shell hands back the process to wait for; without SEE_MASK_FLAG_NO_UI it tells the
  // user itself when the program cannot be started.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | (startOptions.shellReportsFailure ? 0 : SEE_MASK_FLAG_NO_UI);
  info.hwnd = nullptr;
  info.lpVerb = "open";
  info.lpFile = executable.c_str();  // no extension: the shell finds MpasmWin.exe
  info.lpParameters = parameters.c_str();
  info.lpDirectory = nullptr;  // the assembler works in our current folder
  info.nShow = SW_HIDE;
  ProcessResult result;
  if (!::ShellExecuteExA(&info) || info.hProcess == nullptr) {
    result.code = ErrnoFromWindowsError(::GetLastError());
    return result;
  }
  result = WaitForExit(info.hProcess);
  ::CloseHandle(info.hProcess);
  return result;
}
