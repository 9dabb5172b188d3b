// A failed run changes nothing, through the real programs: wherever a run fails after writing,
// the source and the listing are put back byte for byte and the source it wrote last is kept
// beside them; a listing this program cannot read right is refused before anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

using namespace e2e;

// The bytes of every file in `folder`.
std::map<std::string, std::string> Snapshot(const TempFolder& folder) {
  std::map<std::string, std::string> files;
  for (const std::string& name : folder.Names())
    if (fs::is_regular_file(folder / name)) files[name] = ReadFile(folder / name);
  return files;
}

class FailedRunTest : public ToolchainTest {
 protected:
  // Our MpasmWin behind a script that counts its calls; at call `failingCall` it keeps a copy
  // of the source it assembles and of the hex file it leaves, then does `action`.
  void InstallAssembler(int failingCall, const std::string& action) {
    fs::create_directories(scratch_ / "Includes");
    fs::remove(scratch_ / "calls");
    WriteScript(scratch_ / "Includes/MpasmWin",
                "for source; do :; done\n"
                "echo >> \"" + (scratch_ / "calls") + "\"\n"
                "\"" + MpasmWinPath() + "\" \"$@\"; status=$?\n"
                "[ \"$(wc -l < \"" + (scratch_ / "calls") + "\")\" = " + std::to_string(failingCall) +
                    " ] || exit $status\n"
                "cp \"$source\" \"" + (scratch_ / "assembled.S") + "\"\n"
                "cp \"${source%.*}.hex\" \"" + (scratch_ / "assembled.hex") + "\"\n" + action);
  }

  RunOutput Optimise(int level, const std::string& listing) {
    return RunProgram(scratch_, OptimiserPath(),
                      {"-l" + std::to_string(level), "-i" + (scratch_ / "Includes"), listing});
  }

  TempFolder folder_;
  TempFolder scratch_;
};

TEST_F(FailedRunTest, WhereverARunFailsAfterWritingTheSourceAndListingAreAsTheyWere) {
  // Where the listing was, a link to itself: it cannot be opened.
  const std::string unreadableListing = "rm -f \"${source%.*}.LST\"; ln -s prog.LST \"${source%.*}.LST\"";
  const std::string noListing = "prog.LST: cannot open: Too many levels of symbolic links";
  struct Case {
    const char* name;
    int level;
    int failingCall;
    std::string action;
    std::string failure;  // after "velkar-optimiser: FOLDER/"
  } cases[] = {
      {"the first stage's assembly fails", 1, 1, "exit 1", "prog.S: assembler MpasmWin exited with status 1"},
      {"the second stage's assembly fails", 3, 2, "exit 1", "prog.S: assembler MpasmWin exited with status 1"},
      {"the second stage cannot read the listing", 3, 1, unreadableListing, noListing},
      {"the tidy-up fails", 3, 2, unreadableListing, noListing},
      {"the tidy-up fails at level 1", 1, 1, unreadableListing, noListing},
  };
  for (const Case& c : cases) {
    for (const std::string& name : folder_.Names()) fs::remove_all(folder_ / name);
    ASSERT_TRUE(FirstAssembly(folder_.Path(), "bit_flags").result.Succeeded()) << c.name;
    WriteFile(folder_ / "prog.S.failed", "an older run's");
    const std::string source = ReadFile(folder_ / "prog.S");
    const std::string listing = ReadFile(folder_ / "prog.LST");
    InstallAssembler(c.failingCall, c.action);

    const RunOutput run = Optimise(c.level, folder_ / "prog.LST");
    EXPECT_EQ(run.result.code, 1) << c.name;
    EXPECT_EQ(run.output, "velkar-optimiser: " + (folder_ / c.failure) +
                              "; prog.S and prog.LST are as they were, the source the run wrote is kept as "
                              "prog.S.failed\n")
        << c.name;
    EXPECT_EQ(ReadFile(folder_ / "prog.S"), source) << c.name;
    EXPECT_EQ(ReadFile(folder_ / "prog.LST"), listing) << c.name;
    EXPECT_EQ(ReadFile(folder_ / "prog.S.failed"), ReadFile(scratch_ / "assembled.S")) << c.name;
    // The assembler's files stay as its last run left them: the hex file holds the program
    // the failed source assembled to.
    EXPECT_EQ(ReadFile(folder_ / "prog.hex"), ReadFile(scratch_ / "assembled.hex")) << c.name;
    std::vector<std::string> names = folder_.Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"prog.LST", "prog.S", "prog.S.failed", "prog.cod", "prog.err", "prog.hex"}))
        << c.name;
  }
  // A run that completes leaves an older prog.S.failed as it is.
  const std::string failed = ReadFile(folder_ / "prog.S.failed");
  InstallAssembler(0, "");
  const RunOutput next = Optimise(3, folder_ / "prog.LST");
  EXPECT_TRUE(next.result.Succeeded()) << next.output;
  EXPECT_EQ(ReadFile(folder_ / "prog.S.failed"), failed);
}

// Listings a user may plausibly give that this program cannot read right: refused in one line
// that says what to do, before anything is written or the assembler started.
TEST_F(FailedRunTest, AListingItCannotReadRightIsRefusedUntouched) {
  const std::string gpasm = FindOnPath("gpasm");
  struct Case {
    const char* name;
    std::function<std::string()> listing;  // makes the listing in the folder, gives its path
    std::string cause;
  } cases[] = {
      {"written by gpasm itself",
       [&] {
         fs::copy_file(ExamplesDir() + "/bit_flags.S", folder_ / "prog.S");
         EXPECT_TRUE(RunProgramIn(folder_, folder_.Path(), gpasm, {"prog.S"}).result.Succeeded());
         return folder_ / "prog.lst";
       },
       "the listing was written by gpasm, not MpasmWin: assemble with MpasmWin /e+ /l+ /x- /w2 /c- /m+ /q"},
      {"a PIC16 program",
       [&] {
         const RunOutput assembly = AssembleText(folder_, "prog.S",
                                                 " LIST P=16F84A, R=DEC\n"
                                                 "START\n"
                                                 "    NOP;@USE@_CALL SUB1\n"
                                                 "DONE NOP;@USE@_GOTO DONE\n"
                                                 "SUB1 EQU $\n"
                                                 "    RETURN\n"
                                                 "    END\n");
         EXPECT_TRUE(assembly.result.Succeeded()) << assembly.output;
         return folder_ / "prog.LST";
       },
       "a listing of a program with four-digit addresses (PIC10, PIC12, PIC16): only PIC18 programs can be "
       "optimised"},
      {"a hex file renamed",
       [&] {
         EXPECT_TRUE(FirstAssembly(folder_.Path(), "bit_flags").result.Succeeded());
         fs::rename(folder_ / "prog.hex", folder_ / "hex.LST");
         return folder_ / "hex.LST";
       },
       "no symbol table: not an assembler listing, cut short, or made with LIST ST=OFF"},
  };
  for (const Case& c : cases) {
    for (const std::string& name : folder_.Names()) fs::remove_all(folder_ / name);
    const std::string listing = c.listing();
    const auto before = Snapshot(folder_);
    InstallAssembler(0, "");
    const RunOutput run = Optimise(3, listing);
    EXPECT_EQ(run.result.code, 1) << c.name;
    EXPECT_EQ(run.output, "velkar-optimiser: " + listing + ": " + c.cause + "\n") << c.name;
    EXPECT_EQ(Snapshot(folder_), before) << c.name;
    EXPECT_FALSE(fs::exists(scratch_ / "calls")) << c.name << ": the assembler was started";
  }
  // Done as the line says, the gpasm user's program is optimised.
  for (const std::string& name : folder_.Names()) fs::remove_all(folder_ / name);
  cases[0].listing();
  std::vector<std::string> args = kAssemblerOptions;
  args.push_back(folder_ / "prog.S");
  ASSERT_TRUE(RunProgram(scratch_, MpasmWinPath(), args).result.Succeeded());
  const RunOutput run = Optimise(3, folder_ / "prog.lst");
  EXPECT_TRUE(run.result.Succeeded()) << run.output;
  EXPECT_EQ(ProgramBytes(ReadFile(folder_ / "prog.hex")), 184u);
}

}  // namespace
