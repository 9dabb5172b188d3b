#include "listing/include_directive.h"

#include <gtest/gtest.h>

namespace {

TEST(IncludeDirectiveTest, ReadsTheNameOfAnIncludeDirective) {
  struct Case {
    const char* text;
    const char* name;  // nullptr: no include directive
  } cases[] = {
      {"#include <p18f452.inc>", "p18f452.inc"},
      {"#include \"defs.inc\"", "defs.inc"},
      {"  INCLUDE  v1.inc  ; comment", "v1.inc"},
      {"\tinclude\"v3.inc\"", "v3.inc"},
      {"        include \"v3.inc\"", "v3.inc"},  // a tab, as gpasm lists it
      {"#INCLUDE <v2.inc>", "v2.inc"},
      {" Include\tv6.inc\t", "v6.inc"},
      {" include v5.inc;c", "v5.inc"},
      {"#include \"v4.inc\";c", "v4.inc"},
      {"#include \"my file.inc\"", "my file.inc"},
      {"#include \"../lib/x.inc\" ; shared", "../lib/x.inc"},
      {"#include <unclosed.inc", "unclosed.inc"},
      // No include directive.
      {"; #include \"x.inc\"", nullptr},
      {"LBL include v5.inc", nullptr},  // gpasm refuses a label in front
      {"INCLUDES EQU 1", nullptr},
      {"    includex.inc", nullptr},
      {"#include", nullptr},
      {"#include \"\"", nullptr},
      {"#include ; nothing", nullptr},
      {"    MOVLW 1", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> name = IncludedName(c.text);
    if (c.name == nullptr) {
      EXPECT_FALSE(name.has_value()) << "[" << c.text << "] gave " << name.value_or("");
    } else {
      EXPECT_EQ(name.value_or("<none>"), c.name) << "[" << c.text << "]";
    }
  }
}

}  // namespace
