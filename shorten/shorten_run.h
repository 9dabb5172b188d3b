#pragma once
// One velkar-shorten run: the user's program assembled as given, its candidates turned into the
// placeholders of a working copy in a private folder, the optimiser's engine run on that copy,
// its result read back into the user's own lines, that output assembled once more to check
// that it makes exactly the engine's code. The output is written by WriteShortenedProgram.
#include <string>

#include "shorten/shorten_options.h"
#include "shorten/shorten_report.h"

// `assemblerDir` ends in a separator. What the assembler said about a program that does not
// assemble goes to `assemblerOutput`, with the user's file named as the user named it.
ShortenOutcome ShortenProgram(const ShortenOptions& options, const std::string& assemblerDir,
                              std::string& assemblerOutput);

// Writes the shortened program whole or not at all to `output` ("-": standard output); false,
// with the reason in `failure`, when it cannot.
bool WriteShortenedProgram(const std::string& output, const std::string& text, std::string& failure);
