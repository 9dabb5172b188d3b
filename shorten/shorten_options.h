#pragma once
// velkar-shorten's command line.
#include <string>
#include <vector>

struct ShortenOptions {
  enum class Request { Run, Help, Version, Wrong };
  Request request = Request::Run;
  std::string wrong;  // Wrong: what is wrong with the command line
  std::string source;
  std::string output;  // empty: beside the source, named for what it is; "-": standard output
  std::string report;
  std::string assemblerDir;  // empty: the Includes folder beside the program
  // As gpasm's -p and -D take them: the processor, and symbols defined for the assembly.
  std::string processor;
  std::vector<std::string> defines;
  // The smallest program that is right: the second stage's folds, and every form by its final
  // distance up to the PIC18's real reach.
  unsigned level = 3;
  bool relaxToReach = true;
};

// Reads the arguments (the program's own path excluded).
ShortenOptions ReadShortenOptions(const std::vector<std::string>& args);
// The default output for a source: prog.asm gives prog.short.asm beside it.
std::string DefaultOutputFor(const std::string& source);
std::string ShortenUsageText();
std::string ShortenVersionText();
