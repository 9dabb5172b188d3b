// The Windows command line split into arguments; the same rules on both platforms, since the
// splitting is plain text work.
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shell_start.h"

namespace {

TEST(SplitCommandLine, FollowsTheWindowsProgramRules) {
  struct Case {
    std::string line;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"", {}},
      {"   \t  ", {}},
      {"opt prog.LST", {"opt", "prog.LST"}},
      {"  opt \t -l3\r\n prog.LST  ", {"opt", "-l3", "prog.LST"}},  // control characters separate
      {"opt \"-iC:\\Program Files\\Asm\" p.LST", {"opt", "-iC:\\Program Files\\Asm", "p.LST"}},
      {"opt -i\"C:\\Program Files\\Asm\"", {"opt", "-iC:\\Program Files\\Asm"}},  // quotes mid-argument
      {"opt \"-iC:\\Tools\\\" x", {"opt", "-iC:\\Tools\\", "x"}},  // a backslash never escapes a quote
      {"opt a\"b c\"d e", {"opt", "ab cd", "e"}},
      {"opt \"\" prog.LST", {"opt", "prog.LST"}},  // an empty pair where an argument begins
      {"opt \"\"\"\" prog.LST", {"opt", "prog.LST"}},  // two of them
      {"opt \"\"-l3", {"opt", "-l3"}},
      {"opt -l\"\"3", {"opt", "-l3"}},  // inside an argument an empty pair just goes
      {"opt \"unclosed quote", {"opt", "unclosed quote"}},
      {"\"C:\\My Tools\\velkar-optimiser.exe\" -l2", {"C:\\My Tools\\velkar-optimiser.exe", "-l2"}},
      {"opt \xE9t\xE9.LST", {"opt", "\xE9t\xE9.LST"}},  // bytes above 127 are characters
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.arguments) << "line: [" << c.line << "]";
}

TEST(ShellParameters, OptionsThenTheFileQuotedWithABlankEachSide) {
  EXPECT_EQ(ShellParameters({"/e+", "/l+", "/x-", "/w2", "/c-", "/m+", "/q"}, "C:\\my prog.S"),
            " /e+ /l+ /x- /w2 /c- /m+ /q \"C:\\my prog.S\"");
  EXPECT_EQ(ShellParameters({}, "p.S"), " \"p.S\"");
}

}  // namespace
