#pragma once
// A file the user names on the command line for a program to write: an output or a report.
// A symbolic link is followed to the file it names, which is then replaced whole like any
// file; a device or a pipe (/dev/null, /dev/stdout, a FIFO) is written into, never replaced:
// a rename would put a plain file in its place.
#include <string>

struct NamedOutput {
  std::string path;          // the file to write: the end of the links `named` leads through
  bool writtenInto = false;  // a device or a pipe
};

NamedOutput ResolveNamedOutput(const std::string& named);

// Writes `bytes` as the content of `output`: replaced whole (ReplaceFile), or written into.
// Returns 0, or the errno value of the step that failed.
int WriteNamedOutput(const NamedOutput& output, const std::string& bytes);
