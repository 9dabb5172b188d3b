#pragma once
// The bytes of program memory an Intel hex file fills: configuration words, ID locations and
// EEPROM data (at 0x200000 and above) are not program memory.
#include <cstdint>
#include <string_view>

constexpr std::int64_t ProgramMemoryEnd = 0x200000;

std::int64_t ProgramMemoryBytes(std::string_view hexText);
