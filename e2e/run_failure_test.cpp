// Every way a run can fail, through the real program: the exit status, the one line a user
// reads on standard error ("velkar-optimiser: FILE: CAUSE"), and nothing lost. A stand-in
// MpasmWin records whether it was started; the failures are our own handling.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "platform/file_size_limit.h"
#include "platform/platform_test_support.h"

namespace {

using namespace e2e;

// A listing as our MpasmWin leaves it (page headings behind a form feed, names upper case),
// around the program lines a case gives.
std::string Listing(const std::string& programLines, const std::string& summary = "Errors   :     0\n") {
  return "\fgpasm-1.4.0 #1107 (Jan  1 2021)           prog.S   12-11-2026  17:43:26        PAGE  1\n"
         "LOC    OBJECT CODE    LINE  SOURCE TEXT\n"
         "  VALUE\n"
         "                      00001  LIST  P = 18F452, R = DEC\n" +
         programLines +
         "\fgpasm-1.4.0 #1107 (Jan  1 2021)           prog.S   12-11-2026  17:43:26        PAGE  2\n"
         "SYMBOL TABLE\n"
         "  LABEL                             VALUE\n"
         "\n"
         "SUB1                              00000004\n"
         "\n"
         "MEMORY USAGE MAP ('X' = Used,  '-' = Unused)\n"
         "\n" +
         summary;
}

const std::string kProgram =
    "000000 0000           00002     NOP;@USE@_CALL SUB1\n"
    "000002 D7FF           00003 DONE BRA DONE\n"
    "  00000004            00004 SUB1 EQU $\n"
    "000004 0012           00005     RETURN 0\n"
    "                      00006     END\n";

const std::string kSource = "compiler's source\r\n";

class RunFailureTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directory(folder_ / "Includes"); }

  // The stand-in records each start in `calls`, then does `action`.
  void InstallAssembler(const std::string& action) {
    WriteScript(folder_ / "Includes/MpasmWin", "echo started >> \"" + (folder_ / "calls") + "\"\n" + action);
  }

  RunOutput Optimise(const std::string& listing, int level = 3) {
    return RunProgram(folder_, OptimiserPath(), {"-l" + std::to_string(level), "-i" + (folder_ / "Includes"), listing});
  }

  std::size_t AssemblerStarts() { return Lines(ReadFile(folder_ / "calls")).size(); }

  TempFolder folder_;
};

// The listing records a failed assembly: refused before anything is written, the assembler
// not started, whatever else the listing holds.
TEST_F(RunFailureTest, AListingOfAFailedAssemblyIsRefusedUntouched) {
  struct Case {
    const char* name;
    std::string listing;
    const char* firstErrorLine;  // null: no error, the run goes on
  } cases[] = {
      {"gpasm's error line",
       Listing("Error[113]  : Symbol not previously defined: \"FOO\"\n"
               "000000 0E00           00002     MOVLW FOO\n" + kProgram,
               "Errors   :     1\n"),
       "Error[113]  : Symbol not previously defined: \"FOO\""},
      {"error count only", Listing(kProgram, "Errors   :     3\n"), "Errors   :     3"},
      {"no blanks around the colon", Listing(kProgram, "ERRORS:1\n"), "ERRORS:1"},
      {"errors counted as none", Listing(kProgram, "Errors   :     0\n"), nullptr},
      {"a warning line", Listing("Warning[202]: Argument out of range. Least significant bits used.\n" + kProgram), nullptr},
  };
  for (const Case& c : cases) {
    fs::remove(folder_ / "calls");
    WriteFile(folder_ / "prog.LST", c.listing);
    WriteFile(folder_ / "prog.S", kSource);
    InstallAssembler("exit 0");
    const RunOutput run = Optimise(folder_ / "prog.LST");
    if (c.firstErrorLine == nullptr) {
      EXPECT_TRUE(run.result.Succeeded()) << c.name << ": " << run.output;
      EXPECT_EQ(run.output, "") << c.name;
      continue;
    }
    EXPECT_EQ(run.result.code, 1) << c.name;
    EXPECT_EQ(run.output, "velkar-optimiser: " + (folder_ / "prog.LST") + ": the assembly failed: " + c.firstErrorLine + "\n")
        << c.name;
    EXPECT_EQ(ReadFile(folder_ / "prog.LST"), c.listing) << c.name;
    EXPECT_EQ(ReadFile(folder_ / "prog.S"), kSource) << c.name;
    EXPECT_EQ(AssemblerStarts(), 0u) << c.name;
  }
}

// Level 255 and an unusable path are decided before the listing is looked at.
TEST_F(RunFailureTest, Level255AndAnUnusablePathComeFirst) {
  const std::string listing = Listing(kProgram, "Errors   :     1\n");
  WriteFile(folder_ / "prog.LST", listing);
  WriteFile(folder_ / "prog.txt", listing);
  InstallAssembler("exit 0");
  const RunOutput nothing = Optimise(folder_ / "prog.LST", 255);
  EXPECT_TRUE(nothing.result.Succeeded());
  EXPECT_EQ(nothing.output, "");
  const RunOutput invalid = Optimise(folder_ / "prog.txt", 3);
  EXPECT_EQ(invalid.result.code, 2);
  EXPECT_EQ(invalid.output, "Invalid Entry Point\n");
  EXPECT_EQ(ReadFile(folder_ / "prog.LST"), listing);
  EXPECT_EQ(AssemblerStarts(), 0u);
}

// What a file holds, or that it is not there (or no file).
std::string Contents(const std::string& path) { return fs::is_regular_file(path) ? ReadFile(path) : "(none)"; }

// One line on standard error for each way a run ends with status 1, after anything the
// assembler itself said. A run that fails after writing puts the source and the listing back
// as they were and keeps the source it wrote beside them; the line says so.
TEST_F(RunFailureTest, EveryFailureSaysWhatFailed) {
  const std::string prog = folder_ / "prog";
  const std::string putBack = "prog.S and prog.LST are as they were, the source the run wrote is kept as prog.S.failed";
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string message;  // the last line of the output
    std::string assemblerSaid;
    std::string aftermath;  // after the message: empty when the run failed before writing
  } cases[] = {
      {"missing listing", [] {}, prog + ".LST: cannot open: No such file or directory", "", ""},
      {"listing is a folder", [&] { fs::create_directory(prog + ".LST"); },
       prog + ".LST: cannot open: Is a directory", "", ""},
      {"no symbol table",
       [&] { WriteFile(prog + ".LST", "just some text\n"); },
       prog + ".LST: no symbol table: not an assembler listing, cut short, or made with LIST ST=OFF", "", ""},
      {"no program lines",
       [&] { WriteFile(prog + ".LST", "SYMBOL TABLE\n  LABEL   VALUE\n\nSUB1    00000004\n"); },
       prog + ".LST: no program lines", "", ""},
      {"block start on the last line",
       [&] { WriteFile(prog + ".LST", Listing(kProgram + "                      00007 ;[S@I@ASM]\n")); },
       prog + ".LST: an inline-assembler block starts on its last line", "", ""},
      {"source cannot be written",
       [&] {
         WriteFile(prog + ".LST", Listing(kProgram));
         fs::create_directory(prog + ".S");
       },
       prog + ".S: cannot write: Is a directory", "", ""},
      // A source that is a link to no file has no bytes to put back should the run fail.
      {"source cannot be kept",
       [&] {
         WriteFile(prog + ".LST", Listing(kProgram));
         fs::create_symlink("nowhere.S", prog + ".S");
       },
       prog + ".S: cannot keep a copy to put back should the run fail: No such file or directory", "", ""},
      // The source was not there at the start: it is removed again.
      {"assembler missing",
       [&] {
         WriteFile(prog + ".LST", Listing(kProgram));
         fs::remove(folder_ / "Includes/MpasmWin");
       },
       (folder_ / "Includes/MpasmWin") + ": cannot start the assembler: No such file or directory", "", putBack},
      {"assembler fails",
       [&] {
         WriteFile(prog + ".LST", Listing(kProgram));
         WriteFile(prog + ".S", kSource);
         InstallAssembler("echo 'prog.S:3: Error[113] Symbol not previously defined: \"FOO\"' >&2; exit 1");
       },
       prog + ".S: assembler MpasmWin exited with status 1",
       "prog.S:3: Error[113] Symbol not previously defined: \"FOO\"\n", putBack},
      {"assembler killed",
       [&] {
         WriteFile(prog + ".LST", Listing(kProgram));
         WriteFile(prog + ".S", kSource);
         InstallAssembler("kill -KILL $$");
       },
       prog + ".S: assembler MpasmWin was killed by signal 9 (Killed)", "", putBack},
      {"listing cannot be tidied",
       [&] {
         WriteFile(prog + ".LST", Listing(kProgram));
         WriteFile(prog + ".S", kSource);
         // The stand-in leaves a link to itself where the listing was.
         InstallAssembler("rm -f \"" + prog + ".LST\"; ln -s prog.LST \"" + prog + ".LST\"");
       },
       prog + ".LST: cannot open: Too many levels of symbolic links", "", putBack},
      // Nothing is removed to make room: a folder in the listing's place stays, and the line
      // says that the listing is not back.
      {"folder in the listing's place",
       [&] {
         WriteFile(prog + ".LST", Listing(kProgram));
         WriteFile(prog + ".S", kSource);
         InstallAssembler("rm -f \"" + prog + ".LST\"; mkdir \"" + prog + ".LST\"");
       },
       prog + ".LST: cannot open: Is a directory", "",
       "prog.S is as it was, prog.LST could not be put back: Is a directory, the source the run wrote is kept as "
       "prog.S.failed"},
  };
  for (const Case& c : cases) {
    for (const char* name : {"prog.LST", "prog.S", "calls"}) fs::remove_all(folder_ / name);
    WriteFile(prog + ".S.failed", "an older run's");
    InstallAssembler("exit 0");
    c.arrange();
    const std::string source = Contents(prog + ".S");
    const std::string listing = Contents(prog + ".LST");
    const RunOutput run = Optimise(prog + ".LST");
    EXPECT_EQ(run.result.ending, ProcessResult::Ending::Exited) << c.name;
    EXPECT_EQ(run.result.code, 1) << c.name;
    const std::string aftermath = c.aftermath.empty() ? "" : "; " + c.aftermath;
    EXPECT_EQ(run.output, c.assemblerSaid + "velkar-optimiser: " + c.message + aftermath + "\n") << c.name;
    EXPECT_EQ(Contents(prog + ".S"), source) << c.name;
    if (!fs::is_directory(prog + ".LST")) {
      EXPECT_EQ(Contents(prog + ".LST"), listing) << c.name;
    }
    // The source the run wrote (the listing's lines, placeholder shortened) replaces an older
    // one; a run that wrote nothing leaves it.
    const std::string failed = Contents(prog + ".S.failed");
    if (c.aftermath.empty()) {
      EXPECT_EQ(failed, "an older run's") << c.name;
    } else {
      EXPECT_TRUE(HasLine(Lines(failed), "    RCALL SUB1")) << c.name << ": " << failed;
    }
    for (const std::string& name : folder_.Names())
      EXPECT_EQ(name.find(".velkar-"), std::string::npos) << c.name << ": " << name;
  }
}

// A source too large for what the system lets us write: the old source stays as it was.
TEST_F(RunFailureTest, AWriteThatFailsPartWayKeepsTheOldSource) {
  std::string program;
  for (int i = 0; i < 200; ++i) program += "000000 0E01           00002     MOVLW 1 ; a line to make the source larger\n";
  WriteFile(folder_ / "prog.LST", Listing(program + kProgram));
  WriteFile(folder_ / "prog.S", kSource);
  InstallAssembler("exit 0");
  RunOutput run;
  {
    const FileSizeLimit limit(4096);  // inherited by the optimiser
    run = Optimise(folder_ / "prog.LST");
  }
  EXPECT_EQ(run.result.code, 1);
  EXPECT_EQ(run.output, "velkar-optimiser: " + (folder_ / "prog.S") + ": cannot write: File too large\n");
  EXPECT_EQ(ReadFile(folder_ / "prog.S"), kSource);
  EXPECT_EQ(AssemblerStarts(), 0u);
}

}  // namespace
