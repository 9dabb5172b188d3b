#pragma once
// The program-memory bytes a listing shows: the object code of every line whose address lies
// in program memory, and of the lines that continue it. Fed the listing's lines in order.
#include <cstdint>
#include <string_view>

// gpasm lists the object code of a line in columns 8 to 21 (at most three words, as four hex
// digits each; a byte of data memory as two), right behind the address. A directive that fills
// more (DB, DW with a long list) continues on lines of their own, blank up to column 8.
constexpr std::size_t ObjectCodeStart = 7;  // 0-based
constexpr std::size_t ObjectCodeEnd = 21;   // 0-based, one past the last column

class ProgramMemoryCount {
 public:
  void Take(std::string_view line);
  std::int64_t Bytes() const { return bytes_; }

 private:
  std::int64_t bytes_ = 0;
  bool inProgramMemory_ = false;  // the last line with an address had one in program memory
};
