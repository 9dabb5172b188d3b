#include "platform/process.h"

#include <windows.h>

#include <cstring>

#include "platform/win32/wait_for_exit.h"
#include "platform/win32/windows_error.h"

namespace {

// One argument as the C runtime of the started program splits it back: quoted when it holds
// a blank or a quote, a quote escaped by a backslash, and backslashes before a quote doubled.
std::string Quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

std::string CommandLine(const std::string& executable, const std::vector<std::string>& arguments) {
  std::string line = Quoted(executable);
  for (const std::string& argument : arguments) line += " " + Quoted(argument);
  return line;
}

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Close(); }
  HANDLE* Out() { return &handle_; }
  HANDLE Get() const { return handle_; }
  void Close() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

HANDLE Inheritable(HANDLE handle) {
  HANDLE copy = nullptr;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  ::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS);
  return copy;
}

std::string ReadAll(HANDLE pipe) {
  std::string text;
  char chunk[4096];
  DWORD got = 0;
  while (::ReadFile(pipe, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
  return text;
}

}  // namespace

ProcessResult RunProcess(const std::string& executable, const std::vector<std::string>& arguments,
                         const ProcessOptions& options) {
  ProcessResult result;
  using Output = ProcessOptions::Output;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle readEnd;
  Handle writeEnd;
  Handle input(Inheritable(::GetStdHandle(STD_INPUT_HANDLE)));
  Handle output(Inheritable(::GetStdHandle(STD_OUTPUT_HANDLE)));
  Handle error(Inheritable(::GetStdHandle(STD_ERROR_HANDLE)));
  const bool capture = options.output == Output::Capture || options.output == Output::CaptureAll;
  if (capture) {
    if (!::CreatePipe(readEnd.Out(), writeEnd.Out(), &inherit, 0)) {
      result.code = ErrnoFromWindowsError(::GetLastError());
      return result;
    }
    ::SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0);
    output.Close();
    *output.Out() = Inheritable(writeEnd.Get());
    if (options.output == Output::CaptureAll) {
      error.Close();
      *error.Out() = Inheritable(writeEnd.Get());
    }
  } else if (options.output == Output::ToStandardError) {
    output.Close();
    *output.Out() = Inheritable(error.Get());
  } else if (options.output == Output::ToFile) {
    output.Close();
    error.Close();
    input.Close();
    *output.Out() = ::CreateFileA(options.outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output.Get() == INVALID_HANDLE_VALUE) {
      result.code = ErrnoFromWindowsError(::GetLastError());
      return result;
    }
    *error.Out() = Inheritable(output.Get());
    *input.Out() = ::CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.Get();
  startup.hStdOutput = output.Get();
  startup.hStdError = error.Get();
  PROCESS_INFORMATION process{};
  std::string line = CommandLine(executable, arguments);
  if (!::CreateProcessA(executable.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
    result.code = ErrnoFromWindowsError(::GetLastError());
    return result;
  }
  Handle processHandle(process.hProcess);
  Handle threadHandle(process.hThread);
  // Our copies of the write end go, so that the pipe ends when the program's copies do; it
  // is drained while the program runs, so that the program never waits on a full pipe.
  writeEnd.Close();
  output.Close();
  error.Close();
  const std::string captured = capture ? ReadAll(readEnd.Get()) : std::string();
  result = WaitForExit(process.hProcess);
  result.output = captured;
  return result;
}

// Windows has no signals: a program that crashes exits with an NTSTATUS code (0xC0000005 ...).
std::string DescribeEnding(const std::string& executable, const ProcessResult& result) {
  if (result.ending == ProcessResult::Ending::NotStarted)
    return "cannot start " + executable + ": " + std::strerror(result.code);
  return executable + " ended with exit code " + std::to_string(static_cast<unsigned>(result.code));
}

std::string EndingText(const ProcessResult& result) {
  if (result.ending == ProcessResult::Ending::NotStarted)
    return std::string("could not be started: ") + std::strerror(result.code);
  return "exited with status " + std::to_string(static_cast<unsigned>(result.code));
}
