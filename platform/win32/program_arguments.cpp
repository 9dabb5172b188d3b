#include <windows.h>

#include "platform/command_line.h"

// The C runtime's argv follows other rules (a backslash before a quote escapes it), so the
// arguments are taken from the command line itself; the first is the program's own path.
std::vector<std::string> ProgramArguments(int, char**) {
  std::vector<std::string> arguments = SplitCommandLine(::GetCommandLineA());
  if (!arguments.empty()) arguments.erase(arguments.begin());
  return arguments;
}
