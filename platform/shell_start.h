#pragma once
// Starting another program the way the desktop starts one, and waiting for it without a time
// limit: on Windows through the shell (ShellExecuteExA), hidden; on Linux directly, with its
// output gathered for the window to pass on.
#include <string>
#include <vector>

#include "platform/process.h"

struct ShellStartOptions {
  // Windows: let the shell show its own message when the program cannot be started. Tests of
  // that case turn it off, since nobody is there to close the message.
  bool shellReportsFailure = true;
};

// Runs `executable` with `options` (one word each) followed by `file`, and waits until it has
// ended. On Windows the parameter text is the options each behind a blank, then a blank and
// `file` in double quotes, whether or not it holds blanks.
ProcessResult StartThroughShell(const std::string& executable, const std::vector<std::string>& options,
                                const std::string& file, const ShellStartOptions& startOptions = {});

// The parameter text the Windows shell is given: " /a /b \"file\"".
std::string ShellParameters(const std::vector<std::string>& options, const std::string& file);
