#include "platform/shell_start.h"

ProcessResult StartThroughShell(const std::string& executable, const std::vector<std::string>& options,
                                const std::string& file, const ShellStartOptions&) {
  std::vector<std::string> arguments = options;
  arguments.push_back(file);
  // What the program writes reaches the user after it has ended, above the progress line
  // rather than through it.
  return RunProcess(executable, arguments, {ProcessOptions::Output::CaptureAll, {}});
}
