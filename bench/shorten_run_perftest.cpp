// What velkar-shorten's own work costs against one gpasm run of the same program, on hand-written
// programs of about 30,000 and 60,000 lines (calls, jumps, bit tests with jumps, bank selects,
// comments). A run assembles four times (as given, the working copy, the engine's
// result, the output): those assemblies are timed where they happen, by this benchmark standing
// in as MpasmWin and running the real one, and taken out; the rest is the tool's own work.
// Target: own work at most 10 % of one gpasm run.
//
// Usage: shorten_run_perftest
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 7;
constexpr const char* kLogVariable = "VELKAR_BENCH_ASSEMBLY_LOG";

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Runs `argv` and waits; the wall time it took, or -1 when it failed.
double Timed(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  std::vector<std::string> copy = argv;
  for (std::string& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  std::fflush(stdout);  // the child must not print what this process still holds
  const double start = Now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr)
      ::_exit(126);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Now() - start : -1;
}

// Standing in as MpasmWin: runs the real one and writes down how long it took.
int AsAssembler(int argc, char** argv) {
  std::vector<std::string> args = {std::string(VELKAR_BINARY_DIR) + "/Includes/MpasmWin"};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  std::vector<char*> raw;
  for (std::string& a : args) raw.push_back(a.data());
  raw.push_back(nullptr);
  const double start = Now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execv(raw[0], raw.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (const char* log = std::getenv(kLogVariable)) std::ofstream(log, std::ios::app) << Now() - start << "\n";
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// A program as people write it by hand: each block calls, jumps, tests bits with a jump after
// and selects banks twice. (No jump table: a table shortening moves into another page makes
// the run again, which is a matter of layout, not of cost.)
std::string HandWritten(int blocks) {
  std::ostringstream s;
  s << "; a hand-written program\n\tlist p=18f452, r=dec\n\tinclude <p18f452.inc>\n"
       "\tcblock 0x20\n\tvalue, flags, index\n\tendc\n\n\torg 0\n\tgoto Start\n\n\torg 0x40\nStart:\n";
  for (int k = 0; k < blocks; ++k) {
    const int far = (k * 7919) % blocks;
    s << "; block " << k << ": mixes a value and logs it\n"
      << "Block" << k << ":\n"
      << "\tmovlb\t1\t\t; select the log's bank\n\tmovlb\t0\n"
      << "\tmovlw\t" << k % 256 << "\n\taddwf\tvalue, f\n"
      << "\tcall\tBlock" << (k + 1) % blocks << "Sub\t; the next one's routine\n"
      << "\tcall\tBlock" << far << "Sub\n"
      << "\tbtfss\tSTATUS, Z\t; zero?\n\tgoto\tBlock" << k << "Next\n"
      << "\tincf\tflags, f\n"
      << "Block" << k << "Next:\n"
      << "\tbtfsc\tflags, " << k % 8 << "\n\tgoto\tBlock" << far << "Sub\n";
    s << "Block" << k << "Sub:\n\trlncf\tvalue, f\n\treturn\n\n";
  }
  s << "\tend\n";
  return s.str();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double LoggedSum(const std::string& log) {
  std::ifstream in(log);
  double sum = 0;
  for (double seconds; in >> seconds;) sum += seconds;
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  if (fs::path(argv[0]).filename() == "MpasmWin") return AsAssembler(argc, argv);
  const char* gpasm = "/usr/bin/gpasm";
  if (::access(gpasm, X_OK) != 0) {
    std::fprintf(stderr, "gpasm not found; install gputils (apt-get install gputils)\n");
    return 1;
  }
  char pattern[] = "/tmp/velkar-shorten-perftest-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const std::string work = pattern;
  fs::create_directory(work + "/timer");
  fs::create_symlink(fs::canonical("/proc/self/exe"), work + "/timer/MpasmWin");
  const std::string log = work + "/assemblies.log";
  ::setenv(kLogVariable, log.c_str(), 1);
  const std::string shorten = std::string(VELKAR_BINARY_DIR) + "/velkar-shorten";

  std::printf("velkar-shorten -l3 -r on hand-written programs (medians of %d runs)\n", kRounds);
  std::printf("  %-7s %-9s %-11s %-14s %-9s %-9s %-9s\n", "lines", "run ms", "assemblies", "assembling ms", "own ms",
              "gpasm ms", "own/gpasm");
  for (const int blocks : {1500, 3000}) {
    const std::string program = work + "/prog" + std::to_string(blocks) + ".asm";
    std::ofstream(program) << HandWritten(blocks);
    std::vector<double> runs, assembling, owns, gpasms;
    int assemblies = 0;
    for (int round = 0; round < kRounds; ++round) {
      fs::remove(log);
      const double run = Timed({shorten, "-i" + work + "/timer", "-o", work + "/out.asm", program});
      if (run < 0) {
        std::fprintf(stderr, "velkar-shorten failed on %s\n", program.c_str());
        return 1;
      }
      const double assembly = LoggedSum(log);
      std::ifstream in(log);
      assemblies = static_cast<int>(std::count(std::istreambuf_iterator<char>(in), {}, '\n'));
      runs.push_back(run);
      assembling.push_back(assembly);
      owns.push_back(run - assembly);
      gpasms.push_back(Timed({gpasm, "-q", "-o", work + "/g.hex", program}));
    }
    std::ifstream in(program);
    const long lines = std::count(std::istreambuf_iterator<char>(in), {}, '\n');
    const double own = Median(owns), gpasmRun = Median(gpasms);
    std::printf("  %-7ld %-9.1f %-11d %-14.1f %-9.1f %-9.1f %d %%\n", lines, 1000 * Median(runs), assemblies,
                1000 * Median(assembling), 1000 * own, 1000 * gpasmRun, static_cast<int>(100 * own / gpasmRun + 0.5));
  }
  std::printf("own = run - its assemblies (each timed around the real MpasmWin). Target: at most 10 %% of one gpasm "
              "run\n");
  fs::remove_all(work);
  return 0;
}
