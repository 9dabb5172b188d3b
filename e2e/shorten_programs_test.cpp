// Public PIC18 programs written by other people (e2e/programs/, each with its licence, its
// origin and a gpsim check), shortened by velkar-shorten at levels 1 to 3, with -r and with
// --margins: each output must assemble with plain gpasm, run in gpsim like the original (the
// same state at the same breakpoints, or at the program's end), be no larger, and leave the
// author's files as they were.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

using namespace e2e;

std::string ProgramsDir() { return std::string(VELKAR_SOURCE_DIR) + "/e2e/programs"; }
std::string ShortenPath() { return std::string(VELKAR_BINARY_DIR) + "/velkar-shorten"; }

// A program's settings, as its check.sh names them: NAME=..., ASM=..., GPASM_FLAGS="...".
std::string Setting(const std::string& check, const std::string& name) {
  for (const std::string& line : Lines(check)) {
    if (line.rfind(name + "=", 0) != 0) continue;
    std::string value = line.substr(name.size() + 1);
    value = value.substr(0, value.find(" #"));
    while (!value.empty() && value.back() == ' ') value.pop_back();
    if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.find('"', 1) - 1);
    return value;
  }
  return std::string();
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// gpasm's processor option as velkar-shorten takes it; its -i changes nothing here, where
// every assembly goes without regard to case.
std::vector<std::string> ShortenFlags(const std::vector<std::string>& gpasmFlags) {
  std::vector<std::string> flags;
  for (std::size_t i = 0; i < gpasmFlags.size(); ++i) {
    if (gpasmFlags[i] == "-p" && i + 1 < gpasmFlags.size()) flags.push_back("-p" + gpasmFlags[++i]);
    else if (gpasmFlags[i].rfind("-p", 0) == 0) flags.push_back(gpasmFlags[i]);
  }
  return flags;
}

std::vector<std::string> ProgramNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(ProgramsDir()))
    if (fs::exists(entry.path() / "check.sh")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class PublicProgramTest : public ToolchainTestOf<::testing::TestWithParam<std::string>> {
 protected:
  // Assembles `source` in the program's folder with plain gpasm into `base`.hex and .cod.
  RunOutput Gpasm(const std::string& folder, const std::string& source, const std::string& base) {
    std::vector<std::string> args = gpasmFlags_;
    args.insert(args.end(), {"-o", base + ".hex", source});
    return RunProgramIn(captures_, folder, FindOnPath("gpasm"), args);
  }
  std::string Simulated(const std::string& folder, const std::string& cod) {
    const std::string state = captures_ / "state";
    RunProgramIn(captures_, folder, "/bin/sh", {"check.sh", "sim", cod, state});
    return ReadFile(state);
  }

  std::vector<std::string> gpasmFlags_;
  TempFolder captures_;
};

TEST_P(PublicProgramTest, ShortenedProgramRunsLikeTheOriginalAndIsNoLarger) {
  const std::string program = GetParam();
  const std::string original = ProgramsDir() + "/" + program;
  const std::string check = ReadFile(original + "/check.sh");
  const std::string name = Setting(check, "NAME");
  const std::string source = Setting(check, "ASM");
  gpasmFlags_ = Words(Setting(check, "GPASM_FLAGS"));
  TempFolder folder;
  fs::copy(original, folder.Path(), fs::copy_options::recursive);
  const std::string authorsFile = ReadFile(folder / source);

  const RunOutput built = Gpasm(folder.Path(), source, "original");
  ASSERT_TRUE(built.result.Succeeded()) << built.output;
  const std::uint32_t bytes = ProgramBytes(ReadFile(folder / "original.hex"));
  const std::string expected = Simulated(folder.Path(), folder / "original.cod");
  ASSERT_NE(expected.find("stop 1"), std::string::npos) << expected;

  for (const char* level : {"-l1", "-l2", "-l3"}) {
    for (const char* reach : {"-r", "--margins"}) {
      const std::string where = program + " " + level + " " + reach;
      std::vector<std::string> args = ShortenFlags(gpasmFlags_);
      args.insert(args.end(), {level, reach, "-o", name + ".short.asm", source});
      const RunOutput run = RunProgramIn(captures_, folder.Path(), ShortenPath(), args);
      ASSERT_TRUE(run.result.Succeeded()) << where << "\n" << run.output;
      EXPECT_EQ(ReadFile(folder / source), authorsFile) << where << ": the author's file changed";
      const RunOutput assembled = Gpasm(folder.Path(), name + ".short.asm", "shortened");
      ASSERT_TRUE(assembled.result.Succeeded()) << where << "\n" << assembled.output;
      const std::uint32_t shortened = ProgramBytes(ReadFile(folder / "shortened.hex"));
      EXPECT_LE(shortened, bytes) << where;
      EXPECT_EQ(Simulated(folder.Path(), folder / "shortened.cod"), expected) << where;
      std::cout << "[ size     ] " << where << ": " << bytes << " -> " << shortened << " bytes\n";
    }
  }
  // Only the output and the assemblies' files were added beside the author's files.
  for (const auto& entry : fs::directory_iterator(folder.Path())) {
    const std::string file = entry.path().filename().string();
    EXPECT_TRUE(fs::exists(fs::path(original) / file) || file.rfind("original.", 0) == 0 ||
                file.rfind("shortened.", 0) == 0 || file == name + ".short.asm")
        << program << ": " << file << " left behind";
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, PublicProgramTest, ::testing::ValuesIn(ProgramNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
