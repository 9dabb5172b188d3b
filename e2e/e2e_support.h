#pragma once
// Helpers for the tests that run the real programs: the optimiser, our MpasmWin, gputils'
// gpasm and gpsim.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform_test_support.h"
#include "platform/process.h"

namespace e2e {

namespace fs = std::filesystem;

inline std::string OptimiserPath() { return std::string(VELKAR_BINARY_DIR) + "/velkar-optimiser"; }
inline std::string IncludesDir() { return std::string(VELKAR_BINARY_DIR) + "/Includes"; }
inline std::string MpasmWinPath() { return IncludesDir() + "/MpasmWin"; }
inline std::string ExamplesDir() { return std::string(VELKAR_SOURCE_DIR) + "/examples"; }

// The full path of `name` in PATH, empty when it is not there.
inline std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::string();
}

inline std::string ReadFile(const std::string& path) { return TestTempDir::Read(path); }

inline void WriteFile(const std::string& path, const std::string& text) { WriteBytes(path, text); }

inline void WriteScript(const std::string& path, const std::string& body) {
  WriteFile(path, "#!/bin/sh\n" + body + "\n");
  ::chmod(path.c_str(), 0755);
}

// Lines without their line ends (LF or CR LF).
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A folder of its own for each test, removed afterwards.
using TempFolder = TestTempDir;

// A source line as gpasm lists it: every tab expanded to blanks up to the next tab stop,
// counted from the start of the source line (LIST B= sets the stop; 8 by default).
inline std::string ExpandTabs(const std::string& line, std::size_t tabStop = 8) {
  std::string out;
  for (char c : line) {
    if (c != '\t') {
      out += c;
      continue;
    }
    out.append(tabStop - out.size() % tabStop, ' ');
  }
  return out;
}

// "0x01,0x02,...": the bytes 1 to `last` joined by `separator`, the operands of a long DB
// list or of a long sum in an EQU.
inline std::string ByteOperands(int last, const std::string& separator) {
  std::string out;
  for (int i = 1; i <= last; ++i) {
    char byte[16];
    std::snprintf(byte, sizeof byte, "0x%02X", i);
    out += (i == 1 ? "" : separator) + byte;
  }
  return out;
}

// The text of a file of these lines, each ending in `lineEnd`.
inline std::string JoinLines(const std::vector<std::string>& lines, const std::string& lineEnd = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + lineEnd;
  return text;
}

// A line of a program in the compiler's style and the lines that stand for it in the
// program's long-form twin, where every placeholder is written out.
struct ProgramLine {
  ProgramLine(std::string compilerLine, std::vector<std::string> longFormLines = {})
      : compiler(std::move(compilerLine)), longForm(std::move(longFormLines)) {}
  std::string compiler;               // as the compiler writes it, placeholders and all
  std::vector<std::string> longForm;  // the twin's lines; empty: the same line
};

inline std::string Render(const std::vector<ProgramLine>& program, bool longForm) {
  std::string text;
  for (const ProgramLine& line : program) {
    if (!longForm || line.longForm.empty()) {
      text += line.compiler + "\n";
      continue;
    }
    for (const std::string& l : line.longForm) text += l + "\n";
  }
  return text;
}

// The optimiser keeps a line's text upper-cased, with gpasm's tab expansion.
inline std::string AsRewritten(const std::string& line) {
  std::string text = ExpandTabs(line);
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Whether `run` stands in `lines` as consecutive lines.
inline bool ContainsRun(const std::vector<std::string>& lines, const std::vector<std::string>& run) {
  for (std::size_t i = 0; i + run.size() <= lines.size(); ++i) {
    std::size_t k = 0;
    while (k < run.size() && lines[i + k] == run[k]) ++k;
    if (k == run.size()) return true;
  }
  return false;
}

inline bool HasLine(const std::vector<std::string>& lines, const std::string& wanted) {
  for (const std::string& line : lines)
    if (line == wanted) return true;
  return false;
}

// The long-form twin of a compiler-style program, as examples/make_long_form.py writes it:
// every placeholder replaced by its longest form (CALL, GOTO, BTFSC/BTFSS + GOTO, the named
// branch), so that the twin needs no optimiser and runs exactly like the optimised program.
inline std::string LongFormTwin(const std::string& source) {
  static const std::regex bracketed(R"(^\s*NOP;\[(CALL|RCALL|GOTO|BRA|BZ|BNZ|BOV|BNOV|BN|BNN|BC|BNC)@\]\s*(.*)$)");
  static const std::regex use(R"(^\s*NOP;@USE@_(CALL|GOTO)\s+(.*)$)");
  static const std::regex tgoto(R"(^\s*NOP;@USE@_TGOTO\s+(\d),([^,]+),(\d),([^, ]+)(?:,(\d))?\s*$)");
  std::string twin;
  for (const std::string& line : Lines(source)) {
    std::smatch m;
    if (std::regex_match(line, m, bracketed) || std::regex_match(line, m, use)) {
      twin += "    " + m.str(1) + " " + m.str(2) + "\n";
    } else if (std::regex_match(line, m, tgoto)) {
      const std::string access = m[5].matched ? "," + m.str(5) : std::string();
      twin += std::string("    ") + (m.str(1) == "0" ? "BTFSS " : "BTFSC ") + m.str(2) + "," + m.str(3) + access + "\n";
      twin += "    GOTO " + m.str(4) + "\n";
    } else {
      twin += line + "\n";
    }
  }
  return twin;
}

struct RunOutput {
  ProcessResult result;
  std::string output;  // standard output and standard error together
};

// Runs a program with its output captured in a file of `folder`.
inline RunOutput RunProgram(const TempFolder& folder, const std::string& program, const std::vector<std::string>& args) {
  const std::string capture = folder / ".output";
  RunOutput run;
  run.result = RunProcess(program, args, {ProcessOptions::Output::ToFile, capture});
  run.output = ReadFile(capture);
  fs::remove(capture);
  return run;
}

// Runs a program as RunProgram does, its output captured in a folder of its own.
inline RunOutput RunProcessOutput(const std::string& program, const std::vector<std::string>& args) {
  const TempFolder captures;
  return RunProgram(captures, program, args);
}

// Runs a program as RunProgram does, from `workingFolder`: gpasm looks for an included file
// named without a folder in the folder it runs in.
inline RunOutput RunProgramIn(const TempFolder& folder, const std::string& workingFolder, const std::string& program,
                              const std::vector<std::string>& args) {
  std::vector<std::string> shellArgs = {"-c", "cd \"$0\" && exec \"$@\"", workingFolder, program};
  shellArgs.insert(shellArgs.end(), args.begin(), args.end());
  return RunProgram(folder, "/bin/sh", shellArgs);
}

inline const std::vector<std::string> kAssemblerOptions = {"/e+", "/l+", "/x-", "/w2", "/c-", "/m+", "/q"};

// Writes `text` to folder/name and assembles it with MpasmWin, as the compiler's build does.
inline RunOutput AssembleText(const TempFolder& folder, const std::string& name, const std::string& text) {
  WriteFile(folder / name, text);
  std::vector<std::string> args = kAssemblerOptions;
  args.push_back(folder / name);
  return RunProgram(folder, MpasmWinPath(), args);
}

// A test that assembles with gputils' gpasm and runs the result in gpsim: skipped, naming the
// Debian package to install, where either is missing.
template <typename Base = ::testing::Test>
class ToolchainTestOf : public Base {
 protected:
  void SetUp() override {
    if (FindOnPath("gpasm").empty()) GTEST_SKIP() << "gpasm (Debian package gputils) is not installed";
    if (FindOnPath("gpsim").empty()) GTEST_SKIP() << "gpsim (Debian package gpsim) is not installed";
  }
};
using ToolchainTest = ToolchainTestOf<>;

// Bytes of program memory the hex file fills (configuration and EEPROM data excluded).
inline std::uint32_t ProgramBytes(const std::string& hexText) {
  std::uint32_t bytes = 0;
  std::uint32_t upper = 0;
  for (const std::string& record : Lines(hexText)) {
    if (record.size() < 11 || record[0] != ':') continue;
    const std::uint32_t count = std::stoul(record.substr(1, 2), nullptr, 16);
    const std::uint32_t type = std::stoul(record.substr(7, 2), nullptr, 16);
    if (type == 4) upper = std::stoul(record.substr(9, 4), nullptr, 16) << 16;
    if (type == 0 && upper < 0x200000) bytes += count;
  }
  return bytes;
}

struct SimulatorRun {
  std::string pc;   // where the run stopped, "0x..."
  std::string ram;  // the dump of the general-purpose RAM, 0x000 to 0x5FF
  std::string output;
};

// Runs the program in gpsim until it reaches `stop` (or a cycle limit, which then shows as a
// different stopping place) and dumps the RAM.
inline SimulatorRun Simulate(const TempFolder& folder, const std::string& cod, const std::string& stop = "DONE") {
  const std::string script = folder / "run.stc";
  WriteFile(script, "break e " + stop + "\nbreak c 5000000\nrun\npc\ndump r\nquit\n");
  SimulatorRun run;
  run.output = RunProgram(folder, FindOnPath("gpsim"), {"-i", "-S", "disable", "-s", cod, "-c", script}).output;
  for (const std::string& line : Lines(run.output)) {
    const std::size_t pc = line.find("pc = 0x");
    if (run.pc.empty() && pc != std::string::npos) run.pc = line.substr(pc + 5);
    if (line.size() >= 54 && line[4] == ':' && line.substr(0, 4) < "0600" &&
        line.find_first_not_of("0123456789abcdef") == 4)
      run.ram += line.substr(0, 54) + "\n";
  }
  return run;
}

// The byte at `address` in a RAM dump as Simulate keeps it ("0120:  5a 00 ..."), -1 when the
// dump does not hold that row.
inline int RamByte(const std::string& ram, unsigned address) {
  char row[16];
  std::snprintf(row, sizeof row, "%04x:", address & ~0xFu);
  for (const std::string& line : Lines(ram)) {
    const std::size_t column = 7 + 3 * (address & 0xFu);
    if (line.rfind(row, 0) == 0 && line.size() >= column + 2) return std::stoi(line.substr(column, 2), nullptr, 16);
  }
  return -1;
}

// The value of a symbol in a listing's symbol table, as the hexadecimal text gpasm writes.
inline std::string SymbolValue(const std::string& listing, const std::string& name) {
  for (const std::string& line : Lines(listing)) {
    if (line.rfind(name + " ", 0) != 0) continue;
    const std::size_t value = line.find_first_not_of(' ', name.size());
    if (value != std::string::npos) return line.substr(value);
  }
  return std::string();
}

// The value of "key" in a flat stretch of JSON: a number, true/false/null or a quoted text.
inline std::string JsonField(const std::string& json, const std::string& key) {
  const std::regex field("\"" + key + "\":(\"(?:[^\"\\\\]|\\\\.)*\"|[^,}]*)");
  std::smatch match;
  return std::regex_search(json, match, field) ? match[1].str() : "(missing)";
}

// The assemblies a run makes: one, but for level 3 and above without -r, which folds the
// conditions in a second stage and assembles again.
inline std::string AssembliesExpected(int level, bool relaxToReach) {
  return level >= 3 && !relaxToReach ? "2" : "1";
}

inline std::string Hex(const std::string& value) {  // "0000187E" -> "0x187e", as gpsim prints it
  std::size_t start = value.find_first_not_of('0');
  std::string digits = start == std::string::npos ? "0" : value.substr(start);
  for (char& c : digits) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return "0x" + digits;
}


// ---- Faults: what a run may leave behind ------------------------------------------------

// A file's bytes with what differs from one assembly of the same source to the next blanked:
// the date and time gpasm stamps on the listing's page headings and in the cod file's first
// directory block.
inline std::string Comparable(const std::string& name, std::string bytes) {
  const std::string extension = name.substr(name.rfind('.') + 1);
  if (extension == "LST") {
    static const std::regex stamp(R"(\d\d-\d\d-\d\d\d\d  \d\d:\d\d:\d\d)");
    return std::regex_replace(bytes, stamp, "DD-MM-YYYY  HH:MM:SS");
  }
  if (extension == "cod" && bytes.size() >= 512) std::fill(bytes.begin() + 321, bytes.begin() + 330, '\0');
  return bytes;
}

// The files a build of prog.S leaves: the source, and what MpasmWin writes beside it.
inline const std::vector<std::string> kBuildFiles = {"prog.S", "prog.LST", "prog.hex", "prog.cod", "prog.err"};

// Every state a -l3 run on a roomy disk passes its files through, each file's states in the
// order they come, recorded by an MpasmWin that keeps a copy of what it reads and writes.
struct RunStages {
  std::map<std::string, std::vector<std::string>> states;  // file -> comparable texts
  std::map<std::string, std::string> first;               // after the first assembly
  std::map<std::string, std::string> final;               // after the run

  bool Allowed(const std::string& name, const std::string& bytes) const {
    const auto found = states.find(name);
    if (found == states.end()) return false;
    const std::string text = Comparable(name, bytes);
    return std::find(found->second.begin(), found->second.end(), text) != found->second.end();
  }
};

// The first assembly of an example as prog.S in `folder`, as the compiler's build makes it.
inline RunOutput FirstAssembly(const std::string& folder, const std::string& example) {
  fs::copy_file(ExamplesDir() + "/" + example + ".S", folder + "/prog.S", fs::copy_options::overwrite_existing);
  std::vector<std::string> args = kAssemblerOptions;
  args.push_back(folder + "/prog.S");
  return RunProcessOutput(MpasmWinPath(), args);
}

inline std::map<std::string, std::string> ComparableFiles(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const std::string& name : kBuildFiles)
    if (fs::exists(folder + "/" + name)) files[name] = Comparable(name, ReadFile(folder + "/" + name));
  return files;
}

// Records the stages in `folder` (empty, and emptied again afterwards): the listing and the
// cod file name the folder they were made in, so the runs to compare with work there too.
inline RunStages RecordRunStages(const std::string& folder, const std::string& example) {
  TempFolder scratch;
  RunStages stages;
  if (!FirstAssembly(folder, example).result.Succeeded()) return stages;
  stages.first = ComparableFiles(folder);
  for (const auto& [name, text] : stages.first) stages.states[name].push_back(text);
  // Our MpasmWin behind a script that copies the source it is given and the files it leaves.
  fs::create_directory(scratch / "Includes");
  fs::create_directory(scratch / "seen");
  WriteScript(scratch / "Includes/MpasmWin",
              "for source; do :; done\n"
              "n=$(ls \"" + (scratch / "seen") + "\" | grep -c '[.]S$')\n"
              "cp \"$source\" \"" + (scratch / "seen") + "/$n.prog.S\"\n"
              "\"" + MpasmWinPath() + "\" \"$@\"; status=$?\n"
              "for f in LST hex cod err; do cp \"${source%.*}.$f\" \"" + (scratch / "seen") + "/$n.prog.$f\"; done\n"
              "exit $status");
  const RunOutput run = RunProgram(scratch, OptimiserPath(), {"-l3", "-i" + (scratch / "Includes"), folder + "/prog.LST"});
  if (!run.result.Succeeded()) return RunStages{};
  for (int n = 0; fs::exists(scratch / ("seen/" + std::to_string(n) + ".prog.S")); ++n) {
    for (const std::string& name : kBuildFiles) {
      const std::string copy = scratch / ("seen/" + std::to_string(n) + "." + name);
      if (fs::exists(copy)) stages.states[name].push_back(Comparable(name, ReadFile(copy)));
    }
  }
  stages.final = ComparableFiles(folder);
  for (const auto& [name, text] : stages.final) stages.states[name].push_back(text);
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
  return stages;
}

// What is wrong with the files in `folder` after a run that did not finish: a build file in
// a state no roomy run passes through, or a file that is none of the build's. Files named by
// `alsoAllowed` (a lock or temporary file a killed run may leave) are passed over.
inline std::string StrayStates(const std::string& folder, const RunStages& stages,
                               const std::function<bool(const std::string&)>& alsoAllowed) {
  std::string wrong;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (std::find(kBuildFiles.begin(), kBuildFiles.end(), name) != kBuildFiles.end()) {
      if (!stages.Allowed(name, ReadFile(entry.path().string()))) wrong += name + " is half written or unknown; ";
    } else if (!alsoAllowed(name)) {
      wrong += "unexpected " + name + "; ";
    }
  }
  for (const std::string& name : kBuildFiles)
    if (!fs::exists(folder + "/" + name)) wrong += name + " is missing; ";
  return wrong;
}

// A temporary file or folder of the optimiser or MpasmWin, or the listing's lock file.
inline bool IsRunLeftover(const std::string& name) {
  static const std::regex leftover(R"(prog\.(S|LST|hex|cod|err)\.velkar-(tmp-[A-Za-z0-9]{6}|lock))");
  return std::regex_match(name, leftover);
}

}  // namespace e2e
