#pragma once
// Runs the assembler on run.SourceFileName and waits for it; true when it ends with exit code
// 0. The window is brought back afterwards, and what the assembler said is passed on to it.
#include <string>
#include <vector>

#include "platform/vcl.h"

class Progress;
struct Run;
bool Reassemble(Run& run, Progress& progress, TApplication& application, TForm2& form);

// The assembler's name in its folder, and its options: error file, listing, no cross-reference,
// errors only, case-insensitive, macros expanded, quiet; the source follows them.
constexpr const char* AssemblerName = "MpasmWin";
const std::vector<std::string>& AssemblerOptions();
