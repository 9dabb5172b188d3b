#pragma once
// What the assembler made of each line of the user's program, read from MpasmWin's listing:
// the line's program-memory address and the object code words listed with it. MpasmWin lists
// every line of the main source once, numbered as the file numbers it, and no line of an
// included file or a macro expansion.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

struct AssembledLine {
  std::int32_t address = -1;                 // -1: the line holds no address
  std::span<const std::uint16_t> words;      // the object code, data words of DB/DW lines included
};

class AssembledLines {
 public:
  // Reads the program part of a listing, up to its symbol table.
  explicit AssembledLines(std::string_view listing);
  // The line numbered `number` (from 1) of the main source; an empty line for any other.
  AssembledLine Line(std::size_t number) const;

 private:
  // By line number: the address, and where the line's words lie in words_.
  struct Listed {
    std::int32_t address = -1;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
  };
  std::vector<Listed> lines_;
  std::vector<std::uint16_t> words_;
  mutable AssembledLine line_;
};
