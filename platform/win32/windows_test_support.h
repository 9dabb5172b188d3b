#pragma once
// What the Windows tests share: the folders of the built programs, paths of the build tree as
// Windows sees them under wine, and a program run on a command line written out in full.
#include <string>

#include "platform/paths.h"
#include "platform/vcl.h"

#include <windows.h>

// The folder that holds the test program, velkar-optimiser.exe and Includes\.
inline std::string BuildFolder() { return FolderOf(TApplication().ExeName()); }
inline std::string FakeAssembler() { return BuildFolder() + "\\test-programs\\MpasmWin"; }

// A path of the source tree (a Linux path) as wine shows it: on drive Z:.
inline std::string WindowsPath(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return "Z:" + path;
}

struct RawRun {
  bool started = false;
  DWORD exitCode = 0;
  std::string output;  // standard output and standard error together
};

// Starts `commandLine` as it stands (no quoting added) and waits for it.
inline RawRun RunCommandLine(const std::string& executable, std::string commandLine) {
  RawRun run;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return run;
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process{};
  run.started = ::CreateProcessA(executable.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                 &startup, &process);
  ::CloseHandle(writeEnd);
  if (run.started) {
    char chunk[4096];
    DWORD got = 0;
    while (::ReadFile(readEnd, chunk, sizeof chunk, &got, nullptr) && got > 0) run.output.append(chunk, got);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::GetExitCodeProcess(process.hProcess, &run.exitCode);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
  }
  ::CloseHandle(readEnd);
  return run;
}

// Sets an environment variable for this test, which programs started meanwhile inherit.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    ::SetEnvironmentVariableA(name, value.c_str());
  }
  ~ScopedEnvironment() { ::SetEnvironmentVariableA(name_, nullptr); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
};
