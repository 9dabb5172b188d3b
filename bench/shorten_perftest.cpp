// Time of the call and jump shortening pass on generated listings of up to 200,000 lines,
// with the forms chosen within the margins and with -r (each form by its final distance),
// and of the reach check on its own where every lengthening pushes the next form out.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "listing/listing_reader.h"
#include "listing/progress.h"
#include "listing/run.h"
#include "listing/symbol_table.h"
#include "passes/reach_check.h"
#include "passes/shorten_calls_and_jumps.h"

namespace {

constexpr int LinesPerLabel = 200;

std::string ListingLine(std::int32_t address, const std::string& source) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "%06X 0000 %17s", static_cast<unsigned>(address), "");
  return std::string(prefix, 28) + source;
}

// Appended rather than "L" + a string: GCC 12 warns falsely (-Wrestrict) of the latter in Release.
std::string Label(int k) { return std::string("L").append(std::to_string(k)); }

struct Generated {
  int placeholders = 0;
  std::vector<std::string> labelsLookedUp;
};

// One line per word; a label every 200 lines; a placeholder on every other line, of every
// kind, to labels near (a few hundred bytes), between the margins and the reach (1,600 bytes),
// far (2,800 bytes) and missing.
Generated GenerateListing(Run& run, int lines) {
  Generated generated;
  ProgramLines& ListingLines = run.ListingLines;
  SymbolTable& SymbolList = run.SymbolList;
  ListingLines.Clear();
  SymbolList.Clear();
  SymbolList.Add("");
  const int labels = lines / LinesPerLabel + 1;
  for (int i = 0; i < lines; ++i) {
    const std::int32_t address = 2 * i;
    const int k = i / LinesPerLabel;
    std::string source;
    if (i % LinesPerLabel == 0) {
      SymbolList.Add(Label(k) + "," + std::to_string(address));
      source = Label(k) + "  CLRF COUNTER,0";
    } else if (i % 2 == 1) {
      const int near = (k + 1) % labels;
      const int middle = (k + 4) % labels;
      const int far = (k + 7) % labels;
      std::string target;
      switch (i % 16) {
        case 1:
          source = "    NOP;@USE@_CALL " + (target = Label(far));
          break;
        case 3:
          source = "    NOP;@USE@_GOTO " + (target = Label(i % 32 == 3 ? middle : near));
          break;
        case 5:
          source = "    NOP;@USE@_TGOTO 1,STATUS,2," + (target = Label(near)) + ",0";
          break;
        case 7:
          source = "    NOP;@USE@_TGOTO 0,PORTB,3," + (target = Label(far)) + ",0";
          break;
        case 9:
          source = "    NOP;[BZ@] " + Label(near);
          break;
        case 11:
          source = "    NOP;@USE@_CALL " + (target = "MISSING");
          break;
        case 13:
          source = "    NOP;@USE@_TGOTO 1,FLAGS,0," + (target = Label(i % 32 == 13 ? middle : near));
          break;
        case 15:
          source = "    NOP;@USE@_CALL " + (target = Label(middle));
          break;
        default:
          source = "    MOVF COUNTER,W,0 ; a comment";
          break;
      }
      if (source.find("NOP;") != std::string::npos) ++generated.placeholders;
      if (!target.empty()) generated.labelsLookedUp.push_back(target);
    } else {
      source = "    MOVLW 0x" + std::to_string(i % 100);
    }
    ListingLines.Add(ListingLine(address, source));
  }
  run.LineCount = static_cast<std::uint32_t>(lines);
  return generated;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Bit tests written as skip + BRA every other word, 820 bytes before their labels, with a grown
// bit test (skip + GOTO) in each word between: each BRA ends exactly 2048 bytes from its label,
// at the edge of its reach (past the last test, CALLs and skip + GOTOs keep the same growth).
// The last test's label is far off; its lengthening pushes every test before it out in turn.
std::vector<PlacedForm> Chain(int branches) {
  constexpr std::int32_t Span = 820;
  std::vector<PlacedForm> forms;
  for (int b = 0; b < branches; ++b) {
    const std::int32_t at = 4 * b;
    const std::int32_t label = at + Span + (b == branches - 1 ? 200 : 0);
    forms.push_back({at, label, PlaceholderForm::SkipAndBra, false});
    forms.push_back({at + 2, -1, PlaceholderForm::SkipAndGoto, true});
  }
  for (std::int32_t at = 4 * branches; at < 4 * branches + Span; at += 4) {
    forms.push_back({at, -1, PlaceholderForm::LongCall, true});
    forms.push_back({at + 2, -1, PlaceholderForm::SkipAndGoto, true});
  }
  return forms;
}

// The pass's time, the fastest of five runs, whole and its plan alone (the forms chosen and
// checked, the source held instead of written): writing and syncing the file is what the
// machine's other work slows down most.
struct PassTimes {
  double pass = 1e9;
  double plan = 1e9;
  bool ok = true;
};

PassTimes TimeShortening(Run& run, bool relax) {
  SilentProgress quiet;
  PassTimes times;
  run.RelaxToReach = relax;
  for (int round = 0; round < 5; ++round) {
    for (const bool hold : {false, true}) {
      run.HoldNewSource = hold;
      const auto start = std::chrono::steady_clock::now();
      times.ok = ShortenCallsAndJumps(run, quiet) && times.ok;
      double& fastest = hold ? times.plan : times.pass;
      fastest = std::min(fastest, MillisecondsSince(start));
      run.PendingSource.reset();
    }
  }
  run.HoldNewSource = false;
  return times;
}

const char* FormsName(bool relax) { return relax ? "-r" : "margins"; }

// The pass on a listing the assembler wrote, read as a run reads it.
void MeasureListing(const std::string& path, const std::string& source) {
  Run run;
  run.ListingFileName = path;
  run.SourceFileName = source;
  run.OptimiseLevel = 3;
  if (!ReadSymbolTable(run) || !ReadListing(run)) {
    std::printf("%s: cannot read\n", path.c_str());
    return;
  }
  for (const bool relax : {false, true}) {
    const PassTimes times = TimeShortening(run, relax);
    std::printf("%-24s %-8u %-8s %-10.1f %-10.1f %-15d %-11u %-7u%s\n", std::filesystem::path(path).filename().c_str(),
                run.LineCount, FormsName(relax), times.pass, times.plan, run.AddressShift, run.FormsLengthened,
                run.ReachRounds, times.ok ? "" : "  (pass failed)");
  }
}

}  // namespace

// Usage: shorten_perftest [LISTING...]: with listings, measures the pass on each of them
// instead of on the generated ones.
int main(int argc, char** argv) {
  const std::string folder =
      (std::filesystem::temp_directory_path() / ("velkar-bench-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(folder);
  Run run;
  run.SourceFileName = folder + "/PROG.S";
  run.OptimiseLevel = 2;

  if (argc > 1) {
    std::printf("%-24s %-8s %-8s %-10s %-10s %-15s %-11s %-7s\n", "listing", "lines", "forms", "pass (ms)", "plan (ms)",
                "growth (bytes)", "lengthened", "rounds");
    for (int i = 1; i < argc; ++i) MeasureListing(argv[i], run.SourceFileName);
    std::filesystem::remove_all(folder);
    return 0;
  }

  std::printf("%-8s %-13s %-8s %-8s %-10s %-10s %-15s %-11s %-7s %-10s\n", "lines", "placeholders", "symbols", "forms",
              "pass (ms)", "plan (ms)", "growth (bytes)", "lengthened", "rounds", "lookups (ms)");
  for (int lines : {50000, 100000, 200000}) {
    const Generated generated = GenerateListing(run, lines);
    for (const bool relax : {false, true}) {
      const PassTimes times = TimeShortening(run, relax);
      const auto start = std::chrono::steady_clock::now();
      std::int64_t sink = 0;
      for (const std::string& label : generated.labelsLookedUp) sink += run.SymbolList.LookupSymbol(label);
      const double lookups = MillisecondsSince(start);
      std::printf("%-8d %-13d %-8zu %-8s %-10.1f %-10.1f %-15d %-11u %-7u %-10.1f%s\n", lines, generated.placeholders,
                  run.SymbolList.Count() - 1, FormsName(relax), times.pass, times.plan, run.AddressShift,
                  run.FormsLengthened, run.ReachRounds, lookups, times.ok && sink != 0 ? "" : "  (pass failed)");
    }
  }

  std::printf("\n%-10s %-14s %-8s %-16s\n", "branches", "lengthened", "rounds", "reach check (ms)");
  for (int branches : {1000, 10000, 50000}) {
    std::vector<PlacedForm> forms = Chain(branches);
    const auto start = std::chrono::steady_clock::now();
    const ReachCheckOutcome outcome = LengthenFormsOutOfReach(forms);
    std::printf("%-10d %-14zu %-8zu %-16.1f\n", branches, outcome.lengthened, outcome.rounds, MillisecondsSince(start));
  }
  std::filesystem::remove_all(folder);
  return 0;
}
