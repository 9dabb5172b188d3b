// How long a whole optimiser run takes against one assembly by gpasm, and how much memory it
// needs, for compiler-style programs of two sizes.
//
// The optimiser runs at level 3 with an assembler that exits at once, so what is timed is the
// optimiser alone: reading each listing once, writing the source once per assembly, and
// tidying the listing. Part of that stays whatever the optimiser does: starting the process,
// starting the assembler twice, and syncing three files to disk before they are renamed into
// place. The time the syncs and renames take is timed in the runs by strace; the fixed part
// without them is measured on a program of one block. The rest, the optimiser's own work, is
// set against one gpasm run. Memory is the peak resident size above the program's at its
// start, and above the fixed part's peak, which holds the code and buffers every run touches.
// Targets: own work at most 10 % of one gpasm run; memory at most 1.5 x the listing.
//
// Usage: run_perftest [OPTIMISER...]: each optimiser executable given is measured on the same
// listings (default: the one of this build), for figures of two builds from one run.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 15;

struct Timed {
  double seconds = 0;
  double cpuSeconds = 0;  // user and system, the process's children it waited for included
  long peakKiB = 0;
  int status = -1;
};

// fork/exec/wait4: the child's own peak resident size comes with its ending.
Timed RunTimed(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  std::vector<std::string> copy = argv;
  for (std::string& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  Timed timed;
  std::fflush(stdout);  // the child must not print what this process still holds
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
      ::dup2(devNull, STDOUT_FILENO);
      ::dup2(devNull, STDERR_FILENO);
    }
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  timed.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  timed.peakKiB = usage.ru_maxrss;
  timed.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  timed.status = status;
  return timed;
}

// A program in the compiler's manner: blocks of code with every kind of placeholder, labels
// written as EQU $, bank selects that the next one overrides, and skip + BRA pairs on STATUS.
std::string GenerateProgram(int blocks) {
  std::ostringstream s;
  s << " LIST  P = 18F8722, R = DEC\n;[VARIABLE LISTING]\nSTATUS EQU 0xFD8\nV0 EQU 0x010\nV2 EQU 0x220\n"
       ";[END LISTING]\n    ORG 0\n";
  for (int k = 0; k < blocks; ++k) {
    const int far = (k * 7919) % blocks;
    s << ";\n; block " << k << "\n;\n"
      << "B" << k << " EQU $\n"
      << "    MOVLB 1\n    MOVLB 2\n"
      << "    MOVLW " << k % 256 << "\n    ADDWF V2,F,1\n"
      << "    NOP;@USE@_CALL B" << (k + 1) % blocks << "\n"
      << "    NOP;@USE@_CALL B" << far << "\n"
      << "    NOP;@USE@_TGOTO 0,STATUS,2,B" << k << "_L,0\n"
      << "    INCF V0,F,0\n"
      << "B" << k << "_L EQU $\n"
      << "    NOP;@USE@_TGOTO 1,V0,3,B" << far << ",0\n"
      << "    MOVLB 3\n    MOVLW 1\n    MOVLB 4\n"
      << "    BTFSC STATUS,0,0\n    BRA B" << k << "_E\n"
      << "    NOP;[BZ@] B" << k << "_E\n"
      << "    NOP;@USE@_GOTO B" << far << "_E\n";
    if (k % 50 == 0) s << ";[S@I@ASM]\n    MOVLB 5\n    MOVLB 6\n    NOP\n;[E@I@ASM]\n";
    s << "B" << k << "_E EQU $\n    RETURN 0\n";
  }
  s << "DONE BRA DONE\n    END\n";
  return s.str();
}

std::size_t CountLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return static_cast<std::size_t>(std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A folder holding a program of `blocks` blocks, assembled once: pristine.S and pristine.LST
// are copied to prog.S and prog.LST before each run, and fake/MpasmWin exits at once.
struct Workbench {
  std::string folder;
  std::size_t listingLines = 0;
  std::uintmax_t listingBytes = 0;
  std::uintmax_t sourceBytes = 0;
};

bool Prepare(const std::string& folder, int blocks, Workbench& bench) {
  bench.folder = folder;
  fs::create_directories(folder + "/fake");
  // The assembler that exits at once is the system's own `true`, so that no shell start-up is
  // counted as the optimiser's work.
  fs::create_symlink("/bin/true", folder + "/fake/MpasmWin");
  std::ofstream(folder + "/pristine.S") << GenerateProgram(blocks);
  fs::copy_file(folder + "/pristine.S", folder + "/prog.S");
  const Timed first = RunTimed({std::string(VELKAR_BINARY_DIR) + "/Includes/MpasmWin", "/e+", "/l+", "/x-", "/w2",
                                "/c-", "/m+", "/q", folder + "/prog.S"});
  if (first.status != 0) {
    std::fprintf(stderr, "the generated program did not assemble (status %d)\n", first.status);
    return false;
  }
  fs::copy_file(folder + "/prog.LST", folder + "/pristine.LST");
  bench.listingLines = CountLines(folder + "/pristine.LST");
  bench.listingBytes = fs::file_size(folder + "/pristine.LST");
  bench.sourceBytes = fs::file_size(folder + "/pristine.S");
  return true;
}

// The program's source and listing as they were before any run.
void Restore(const Workbench& bench) {
  for (const char* name : {"LST", "S"})
    fs::copy_file(bench.folder + "/pristine." + name, bench.folder + "/prog." + name,
                  fs::copy_options::overwrite_existing);
}

struct RunFigures {
  double seconds = 0;
  long peakKiB = 0;
  double assemblySeconds = 0;  // of the assembly run alongside, when one is
};

// The median time and the highest peak of level-3 runs on the workbench's program. An
// assembly given is run once after each of them, so that both medians see the same moments
// of a machine whose load changes.
bool Optimise(const std::string& optimiser, const Workbench& bench, const std::vector<std::string>& assembly,
              RunFigures& figures) {
  std::vector<double> times;
  std::vector<double> assemblyTimes;
  for (int round = 0; round < kRounds; ++round) {
    Restore(bench);
    const Timed run = RunTimed({optimiser, "-l3", "-i" + bench.folder + "/fake", bench.folder + "/prog.LST"});
    if (run.status != 0) {
      std::fprintf(stderr, "%s failed (status %d)\n", optimiser.c_str(), run.status);
      return false;
    }
    times.push_back(run.seconds);
    figures.peakKiB = std::max(figures.peakKiB, run.peakKiB);
    if (!assembly.empty()) assemblyTimes.push_back(RunTimed(assembly).seconds);
  }
  figures.seconds = Median(times);
  if (!assemblyTimes.empty()) figures.assemblySeconds = Median(assemblyTimes);
  return true;
}

double MedianSeconds(const std::vector<std::string>& argv, int rounds) {
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) times.push_back(RunTimed(argv).seconds);
  return Median(times);
}

std::string FindOnPath(const std::string& name) {
  std::stringstream folders(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "");
  std::string folder;
  while (std::getline(folders, folder, ':'))
    if (::access((folder + "/" + name).c_str(), X_OK) == 0) return folder + "/" + name;
  return std::string();
}

// The time a level-3 run on the workbench's program spends in the calls that replace its
// files safely (fdatasync and rename: the data written out, the old file freed), as strace
// times them; the median of the rounds' sums, or -1 without strace. Only those calls are
// traced, so the rest of the run goes at its own speed. What a sync writes depends on what the
// file system holds unwritten, the copies of the program's files just made among it, as it
// holds the assembler's fresh output in a build.
double ReplacementSeconds(const std::string& strace, const std::string& optimiser, const Workbench& bench) {
  if (strace.empty()) return -1;
  const std::string trace = bench.folder + "/strace.txt";
  std::vector<double> sums;
  for (int round = 0; round < kRounds; ++round) {
    Restore(bench);
    if (RunTimed({strace, "-f", "--seccomp-bpf", "-T", "-e", "trace=fdatasync,fsync,rename,renameat,renameat2", "-o",
                  trace, optimiser, "-l3", "-i" + bench.folder + "/fake", bench.folder + "/prog.LST"})
            .status != 0)
      return -1;
    std::ifstream in(trace);
    double sum = 0;
    for (std::string line; std::getline(in, line);) {
      const std::size_t open = line.rfind('<');
      if (open != std::string::npos && line.back() == '>') sum += std::atof(line.c_str() + open + 1);
    }
    sums.push_back(sum);
  }
  return Median(sums);
}

// What syncing a file of `bytes` bytes to the disk takes here, as the optimiser does before
// each rename.
double SyncSeconds(const std::string& folder, std::size_t bytes) {
  const std::string data(bytes, 'x');
  std::vector<double> times;
  for (int round = 0; round < kRounds; ++round) {
    const int fd = ::open((folder + "/sync").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size())) return 0;
    const auto start = std::chrono::steady_clock::now();
    ::fdatasync(fd);
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    ::close(fd);
  }
  return Median(times);
}

// Whole level-3 runs with the real assembler, with and without -r, each round beside one gpasm
// run of the same program: wall and processor time, medians.
constexpr int kWholeRounds = 7;

struct WholeRunFigures {
  double wall = 0, cpu = 0;
};

bool WholeRuns(const std::string& optimiser, const Workbench& bench, const std::vector<std::string>& gpasmRun,
               WholeRunFigures& gpasmFigures, WholeRunFigures& margins, WholeRunFigures& relaxed) {
  std::vector<double> wall[3], cpu[3];
  for (int round = 0; round < kWholeRounds; ++round) {
    for (int kind = 0; kind < 2; ++kind) {
      Restore(bench);
      std::vector<std::string> args = {optimiser, "-l3", "-i" + std::string(VELKAR_BINARY_DIR) + "/Includes"};
      if (kind == 1) args.push_back("-r");
      args.push_back(bench.folder + "/prog.LST");
      const Timed run = RunTimed(args);
      if (run.status != 0) {
        std::fprintf(stderr, "%s with the real assembler failed (status %d)\n", optimiser.c_str(), run.status);
        return false;
      }
      wall[kind].push_back(run.seconds);
      cpu[kind].push_back(run.cpuSeconds);
    }
    const Timed assembly = RunTimed(gpasmRun);
    wall[2].push_back(assembly.seconds);
    cpu[2].push_back(assembly.cpuSeconds);
  }
  margins = {Median(wall[0]), Median(cpu[0])};
  relaxed = {Median(wall[1]), Median(cpu[1])};
  gpasmFigures = {Median(wall[2]), Median(cpu[2])};
  return true;
}

void PrintWholeRuns(const std::string& optimiser, const std::vector<Workbench>& benches,
                    const std::vector<std::string>& gpasmRun) {
  std::printf("\n%s: whole -l3 runs with the real assembler (MpasmWin over gpasm) against one gpasm run\n",
              optimiser.c_str());
  std::printf("  %-7s %-17s %-17s %-13s %-17s %-13s\n", "lines", "gpasm wall/cpu", "-l3 wall/cpu", "x gpasm",
              "-l3 -r wall/cpu", "x gpasm");
  for (std::size_t i = 1; i < benches.size(); ++i) {
    std::vector<std::string> assembly = gpasmRun;
    assembly.insert(assembly.end(), {"-o", benches[i].folder + "/asm.hex", benches[i].folder + "/pristine.S"});
    WholeRunFigures gpasm, margins, relaxed;
    if (!WholeRuns(optimiser, benches[i], assembly, gpasm, margins, relaxed)) return;
    const auto pair = [](const WholeRunFigures& f) {
      char text[32];
      std::snprintf(text, sizeof text, "%.0f/%.0f ms", 1000 * f.wall, 1000 * f.cpu);
      return std::string(text);
    };
    const auto times = [&gpasm](const WholeRunFigures& f) {
      char text[32];
      std::snprintf(text, sizeof text, "%.2f/%.2f", f.wall / gpasm.wall, f.cpu / gpasm.cpu);
      return std::string(text);
    };
    std::printf("  %-7zu %-17s %-17s %-13s %-17s %-13s\n", benches[i].listingLines, pair(gpasm).c_str(),
                pair(margins).c_str(), times(margins).c_str(), pair(relaxed).c_str(), times(relaxed).c_str());
  }
  std::printf("(-l3 assembles twice, -l3 -r once; the compiler's own first assembly is not part of a run)\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string gpasm = FindOnPath("gpasm");
  if (gpasm.empty()) {
    std::fprintf(stderr, "gpasm not found; install gputils (apt-get install gputils)\n");
    return 1;
  }
  std::vector<std::string> optimisers(argv + 1, argv + argc);
  if (optimisers.empty()) optimisers.push_back(std::string(VELKAR_BINARY_DIR) + "/velkar-optimiser");
  char pattern[] = "/tmp/velkar-run-perftest-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const std::string work = pattern;

  std::vector<Workbench> benches(3);
  const int blocks[] = {1, 1000, 2000};
  for (std::size_t i = 0; i < benches.size(); ++i)
    if (!Prepare(work + "/" + std::to_string(blocks[i]), blocks[i], benches[i])) return 1;

  const double smallSync = SyncSeconds(work, 3);
  std::printf("fixed costs on this machine (medians): process start and exit %.1f ms, assembler start "
              "(/bin/true) %.1f ms, one sync of a small file %.1f ms\n",
              1000 * MedianSeconds({optimisers.front(), "-l255", benches[0].folder + "/prog.LST"}, kRounds),
              1000 * MedianSeconds({"/bin/true"}, kRounds), 1000 * smallSync);
  // A level-3 run replaces the source twice and the listing once, each after a sync. Without
  // strace to time that in the runs, it is estimated from syncs of fresh files of their sizes.
  const std::string strace = FindOnPath("strace");
  if (strace.empty()) std::printf("strace not found: the files' replacement is estimated from syncs alone\n");
  const auto replacement = [&](const std::string& optimiser, const Workbench& bench) {
    const double traced = ReplacementSeconds(strace, optimiser, bench);
    if (traced >= 0) return traced;
    return SyncSeconds(work, bench.listingBytes) + 2 * SyncSeconds(work, bench.sourceBytes);
  };
  for (const std::string& optimiser : optimisers) {
    std::printf("\n%s\n", optimiser.c_str());
    RunFigures tiny;
    if (!Optimise(optimiser, benches[0], {}, tiny)) return 1;
    const double tinyReplacement = replacement(optimiser, benches[0]);
    // What a process holds at its start varies from run to run by a few pages: the median.
    std::vector<double> idle;
    for (int round = 0; round < kRounds; ++round)
      idle.push_back(static_cast<double>(RunTimed({optimiser, "-l255", benches[0].folder + "/prog.LST"}).peakKiB));
    const long idleKiB = static_cast<long>(Median(idle));
    std::printf("  fixed part: a -l3 run on a program of one block takes %.1f ms (%.1f ms of it replacing its files) "
                "and peaks at %ld KiB; the program holds %ld KiB at its start\n",
                1000 * tiny.seconds, 1000 * tinyReplacement, tiny.peakKiB, idleKiB);
    std::printf("  %-7s %-9s %-8s %-10s %-8s %-9s %-9s %-19s %-19s\n", "lines", "bytes", "run ms", "replace ms",
                "own ms", "gpasm ms", "own/gpasm", "memory above start", "above fixed part");
    for (std::size_t i = 1; i < benches.size(); ++i) {
      const Workbench& bench = benches[i];
      RunFigures figures;
      if (!Optimise(optimiser, bench,
                    {gpasm, "--mpasm-compatible", "-i", "-w", "2", "-q", "-o", bench.folder + "/asm.hex",
                     bench.folder + "/pristine.S"},
                    figures))
        return 1;
      const double assembly = figures.assemblySeconds;
      const double replacing = replacement(optimiser, bench);
      const double own = figures.seconds - (tiny.seconds - tinyReplacement) - replacing;
      const auto perListing = [&bench](long kib) {
        return std::to_string(kib * 1024.0 / static_cast<double>(bench.listingBytes)).substr(0, 4) + " x listing";
      };
      std::printf("  %-7zu %-9ju %-8.1f %-10.1f %-8.1f %-9.1f %-9s %-19s %-19s\n", bench.listingLines,
                  bench.listingBytes, 1000 * figures.seconds, 1000 * replacing, 1000 * own, 1000 * assembly,
                  (std::to_string(static_cast<int>(100 * own / assembly + 0.5)) + " %").c_str(),
                  perListing(figures.peakKiB - idleKiB).c_str(), perListing(figures.peakKiB - tiny.peakKiB).c_str());
    }
  }
  std::printf("\nown = run - (fixed part - its files' replacement) - the files' replacement (fdatasync and rename, "
              "as strace times them in the runs). Targets: own work at most 10 %% of one gpasm run; memory at most "
              "1.5 x the listing\n");
  for (const std::string& optimiser : optimisers)
    PrintWholeRuns(optimiser, benches, {gpasm, "--mpasm-compatible", "-i", "-w", "2", "-q"});
  fs::remove_all(work);
  return 0;
}
