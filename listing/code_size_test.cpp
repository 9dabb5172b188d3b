#include "listing/code_size.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Listing lines as gpasm writes them, and the program-memory bytes they show together.
TEST(ProgramMemoryCount, CountsTheObjectCodeOfProgramMemoryLines) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::int64_t bytes;
  } cases[] = {
      {"one word, two words",
       {"000000 0000           00004  NOP", "000002 EF00 F000      00005  GOTO 0"},
       6},
      {"an address without code, a value, a heading",
       {"000000                00003  ORG 0", "  00000FD8            00007 STATUS EQU 0xFD8",
        "LOC    OBJECT CODE    LINE  SOURCE TEXT", "                      00011  END"},
       0},
      {"data continued on lines of its own",
       {"000000 0201 0403 0605 00003  DB 1,2,3,4,5,6,7,8,9,10,11", "       0807 1009 0011 ",
        "00000C 1234 5678 0001 00004  DW 0x1234,0x5678,1,2,3,4", "       0002 0003 0004"},
       24},
      {"ID locations and EEPROM lie above program memory, continuations too",
       {"200000 0201           00008  DB 1,2", "F00000 01 02 03 04    00010  DE 1,2,3,4", "       0807 1009 ",
        "000010 0012           00011  RETURN 0"},
       2},
      {"the upper half of program memory",
       {"1FFFFE 0012           00011  RETURN 0"},
       2},
      {"lower-case digits, a line ending inside the code, letters past F and bytes above 127",
       {"000000 ef00 f000      00005  goto 0", "000004 0E0", "000006 0G00           00006  x",
        "000008 0\xC1" "00           00007  x"},
       5},
      {"a report line is no code",
       {"000000 0000           00004  NOP", "Warning[215]: Processor superseded by command line.",
        "       Message text that is not code"},
       2},
  };
  for (const Case& c : cases) {
    ProgramMemoryCount count;
    for (const std::string& line : c.lines) count.Take(line);
    EXPECT_EQ(count.Bytes(), c.bytes) << c.name;
  }
}

}  // namespace
