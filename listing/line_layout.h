#pragma once
// How the assembler lays out a listing line, and how much of a line the program keeps.
//
// Columns count from 1. A line that carries code begins at column 1 with its program-memory
// byte address in hexadecimal (first digit 0 or 1); columns 1 to 28 hold the assembler's line
// prefix (address, object code, line number), and the text of the source line stands from
// column 29 on, with its own leading blanks.
#include <cstddef>
#include <cstdint>

constexpr std::uint32_t SourceColumn = 29;
// 0-based index of the source text's first character; a line of this length or shorter has
// an empty source text.
constexpr std::size_t SourceTextStart = SourceColumn - 1;

// Fixed buffer sizes, each with room for the terminating zero.
constexpr std::size_t LineBufferSize = 500;   // the current line: at most 499 characters
constexpr std::size_t TokenBufferSize = 252;  // a token or rest of line: at most 251 characters
constexpr std::size_t FileLineLimit = 349;    // characters kept of a line read from a listing
