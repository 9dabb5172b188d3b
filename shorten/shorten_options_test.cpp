#include "shorten/shorten_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shorten/user_source.h"

namespace {

TEST(ShortenOptionsTest, ReadsTheCommandLine) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    ShortenOptions::Request request;
    std::string output;
    unsigned level;
    bool relax;
  } cases[] = {
      {"defaults", {"prog.asm"}, ShortenOptions::Request::Run, "prog.short.asm", 3, true},
      {"level and margins", {"-l1", "--margins", "src/x.ASM"}, ShortenOptions::Request::Run, "src/x.short.ASM", 1, false},
      {"-o apart", {"-o", "out.asm", "p.asm"}, ShortenOptions::Request::Run, "out.asm", 3, true},
      {"-o joined, standard output", {"-o-", "p.asm"}, ShortenOptions::Request::Run, "-", 3, true},
      {"no extension", {"dir.x/prog"}, ShortenOptions::Request::Run, "dir.x/prog.short.asm", 3, true},
      {"help wins", {"-l9", "--help", "--nonsense"}, ShortenOptions::Request::Help, "", 9, true},
      {"no program", {"-l2"}, ShortenOptions::Request::Wrong, "", 2, true},
      {"two programs", {"a.asm", "b.asm"}, ShortenOptions::Request::Wrong, "a.short.asm", 3, true},
      {"level 255 asks for nothing", {"-l255", "p.asm"}, ShortenOptions::Request::Wrong, "p.short.asm", 255, true},
      {"level not a number", {"-lx", "p.asm"}, ShortenOptions::Request::Wrong, "p.short.asm", 3, true},
      {"unknown option", {"-q", "p.asm"}, ShortenOptions::Request::Wrong, "p.short.asm", 3, true},
      {"-o at the end", {"p.asm", "-o"}, ShortenOptions::Request::Wrong, "p.short.asm", 3, true},
  };
  for (const Case& c : cases) {
    const ShortenOptions options = ReadShortenOptions(c.args);
    EXPECT_EQ(options.request, c.request) << c.name;
    EXPECT_EQ(options.output, c.output) << c.name;
    EXPECT_EQ(options.level, c.level) << c.name;
    EXPECT_EQ(options.relaxToReach, c.relax) << c.name;
    EXPECT_EQ(options.wrong.empty(), c.request != ShortenOptions::Request::Wrong) << c.name;
  }
}

// Lines end at LF as the assembler counts them; the file comes back byte for byte.
TEST(UserSourceTest, SplitsAtLineFeedsAndJoinsBackByteForByte) {
  for (const std::string bytes : {"", "a\n", "a\r\nb\n", "a\nb", "a\rb\r\n\r\n", "\n\n", "x\r"}) {
    const std::vector<UserLine> lines = SplitUserSource(bytes);
    EXPECT_EQ(JoinUserSource(lines), bytes);
    for (const UserLine& line : lines) EXPECT_EQ(line.text.find('\n'), std::string::npos);
  }
  const std::vector<UserLine> lines = SplitUserSource("a\r\nb\rc\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].text, "b\rc");
}

}  // namespace
