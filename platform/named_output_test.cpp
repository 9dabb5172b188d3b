#include "platform/named_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/platform_test_support.h"

namespace {

namespace fs = std::filesystem;

// A link is followed: the file it names gets the content and the link stays a link, through
// a chain of links and to a file not there yet.
TEST(NamedOutputTest, ALinkIsFollowedToTheFileItNames) {
  TestTempDir dir;
  dir.Write("target.txt", "old\n");
  fs::create_symlink("target.txt", dir.File("link"));
  fs::create_symlink(dir.File("link"), dir.File("link2"));
  fs::create_symlink("new.txt", dir.File("dangling"));
  for (const char* named : {"link", "link2", "dangling"}) {
    const NamedOutput output = ResolveNamedOutput(dir.File(named));
    EXPECT_FALSE(output.writtenInto) << named;
    ASSERT_EQ(WriteNamedOutput(output, std::string("via ") + named), 0) << named;
    EXPECT_TRUE(fs::is_symlink(dir.File(named))) << named;
  }
  EXPECT_EQ(TestTempDir::Read(dir.File("target.txt")), "via link2");
  EXPECT_EQ(TestTempDir::Read(dir.File("new.txt")), "via dangling");
}

// A device is written into and stays the device; a full one says so.
TEST(NamedOutputTest, ADeviceIsWrittenIntoNeverReplaced) {
  const NamedOutput null = ResolveNamedOutput("/dev/null");
  EXPECT_TRUE(null.writtenInto);
  EXPECT_EQ(WriteNamedOutput(null, "nothing\n"), 0);
  struct stat info;
  ASSERT_EQ(::stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  if (::stat("/dev/full", &info) == 0) {
    EXPECT_EQ(WriteNamedOutput(ResolveNamedOutput("/dev/full"), "more\n"), ENOSPC);
    ASSERT_EQ(::stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
  }
  TestTempDir dir;
  dir.Write("plain", "old");
  EXPECT_FALSE(ResolveNamedOutput(dir.File("plain")).writtenInto);
  EXPECT_FALSE(ResolveNamedOutput(dir.File("absent")).writtenInto);
}

}  // namespace
