#include "listing/code_size.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "listing/byte_block.h"

namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// A listing line's address takes the six columns before the object code. The PIC18's
// program memory ends below 0x200000 (the ID locations, the configuration bytes and the
// EEPROM lie above), so its addresses are the ones that begin with 0 or 1, the lines the
// listing readers take addresses from.
bool HasAddress(std::string_view line) {
  if (line.size() < ObjectCodeStart - 1) return false;
  for (std::size_t i = 0; i < ObjectCodeStart - 1; ++i)
    if (!IsHexDigit(line[i])) return false;
  return line.size() == ObjectCodeStart - 1 || line[ObjectCodeStart - 1] == ' ';
}

bool InProgramMemory(std::string_view line) { return line[0] == '0' || line[0] == '1'; }

// A continuation of object code: blanks up to the code and nothing behind it but the code.
bool ContinuesObjectCode(std::string_view line) {
  if (line.size() <= ObjectCodeStart || !IsHexDigit(line[ObjectCodeStart])) return false;
  return line.substr(0, ObjectCodeStart).find_first_not_of(' ') == std::string_view::npos &&
         (line.size() <= ObjectCodeEnd || line.substr(ObjectCodeEnd).find_first_not_of(' ') == std::string_view::npos);
}

// The lanes of a comparison's result that hold, counted eight at a time.
int LanesSet(std::uint64_t lanes) {
  return static_cast<int>(((lanes & 0x0101010101010101u) * 0x0101010101010101u) >> 56);
}

// Two hex digits make a byte, whether the listing groups them by word or by byte.
std::int64_t ObjectCodeBytes(std::string_view line) {
  constexpr std::size_t Columns = ObjectCodeEnd - ObjectCodeStart;
  if (line.size() <= ObjectCodeStart) return 0;
  // The lanes past the code's columns, and the columns past the line's end, count as blanks.
  Block code;
  if (line.size() >= ObjectCodeStart + BlockSize) {
    constexpr Block CodeLanes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0};
    static_assert(Columns == 14);
    code = (LoadBlock(line.data() + ObjectCodeStart) & CodeLanes) | (~CodeLanes & ' ');
  } else {
    char columns[BlockSize];
    std::memset(columns, ' ', BlockSize);
    std::memcpy(columns, line.data() + ObjectCodeStart, std::min(line.size() - ObjectCodeStart, Columns));
    code = LoadBlock(columns);
  }
  const Block folded = code | 0x20;  // 'A' to 'F' as 'a' to 'f'
  const Block hex = Lanes(((code >= '0') & (code <= '9')) | ((folded >= 'a') & (folded <= 'f')));
  const LaneHalves digits = Halves(hex);
  const LaneHalves others = Halves(~(hex | Lanes(code == ' ')));
  // Anything but digits and blanks is no object code: a report or heading that happens to start so.
  if ((others.low | others.high) != 0) return 0;
  return (LanesSet(digits.low) + LanesSet(digits.high)) / 2;
}

}  // namespace

void ProgramMemoryCount::Take(std::string_view line) {
  if (HasAddress(line)) {
    inProgramMemory_ = InProgramMemory(line);
    if (inProgramMemory_) bytes_ += ObjectCodeBytes(line);
    return;
  }
  if (inProgramMemory_ && ContinuesObjectCode(line)) bytes_ += ObjectCodeBytes(line);
}
