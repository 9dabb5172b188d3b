#pragma once
// Calls and jumps that stand in an included file stay as written: the file may be shared
// with other programs, and its lines are not the user's program file. Each INCLUDE line of
// the program that brings in such instructions is named in the report with how many.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shorten/program_facts.h"

struct IncludedJumps {
  std::size_t line;   // the INCLUDE line of the user's program
  std::string file;   // the name as written
  std::size_t count;  // CALL, RCALL, GOTO and BRA lines in it and in what it includes
};

// `read` gives an included file's text by its name as written; nothing when it cannot.
using IncludedFileReader = std::function<std::optional<std::string>(std::string_view name)>;

std::vector<IncludedJumps> FindIncludedJumps(const ProgramFacts& facts, const IncludedFileReader& read);
