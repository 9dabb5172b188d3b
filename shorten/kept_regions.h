#pragma once
// The lines whose code must keep its size, and why: the program relies on where they are.
// A computed jump counts its way through the table after it; a $-relative operand counts the
// bytes between an instruction and where it points; a number or an offset from a label names
// a place that the code before it must not move; the difference of two labels measures the
// code between them; and the user may mark lines to keep. The instructions on these lines are
// left as written, and no bank select or skip among them is dropped or folded.
#include <string>
#include <vector>

#include "shorten/program_facts.h"

// Marks in a comment: "velkar:keep" keeps its line; "velkar:keep-from" and "velkar:keep-to" keep
// the lines from the one to the other.
constexpr const char* KeepMark = "VELKAR:KEEP";

// For each line, why its code must keep its size; empty for a line that is free.
std::vector<std::string> FindKeptLines(const ProgramFacts& facts);

// A write to PCL and the run of table entries after it: the jump lands in the table through
// PCLATH, which the program sets for the table's 256-byte page. Shortening the code before it
// must not move the table to another page.
struct ComputedJump {
  std::size_t write;      // the line that writes PCL
  std::size_t lastEntry;  // the last line of its table (the write itself when none follows)
};
std::vector<ComputedJump> FindComputedJumps(const ProgramFacts& facts);
