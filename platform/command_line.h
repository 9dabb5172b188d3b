#pragma once
// The program's command line as a list of arguments.
#include <string>
#include <string_view>
#include <vector>

// Splits a Windows command line the way a window program's start-up does: arguments are
// separated by blanks and control characters (codes up to 32); a double quote starts and ends
// a stretch in which blanks belong to the argument, and the quotes themselves go; a pair of
// double quotes with nothing between them, where an argument would begin, is skipped. A
// backslash is an ordinary character, so -i"C:\Tools\" ends in a backslash.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// The program's arguments, its own path left out: on Linux argv as the system gave it, on
// Windows the process's command line split by SplitCommandLine.
std::vector<std::string> ProgramArguments(int argc, char** argv);
