// MpasmWin: assembles a PIC18 source with gputils' gpasm, taking the classic assembler's
// options (/e+ /l+ /x- /w2 /c- /m+ /q /pPROC /dSYM=VAL, the source last), and leaves the
// listing as <base>.LST beside the source in the layout the optimiser reads, its program part
// holding every line of the main source once and nothing else that reads as a source line. Errors always
// reach standard error, one "FILE:LINE: Error[NNN] text" line each. Exits with gpasm's
// exit code.
#ifdef __linux__
#include <malloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/replace_file.h"
#include "tools/mpasmwin/assembler_options.h"
#include "tools/mpasmwin/gpasm_outputs.h"
#include "tools/mpasmwin/gpasm_reports.h"
#include "tools/mpasmwin/include_files.h"
#include "tools/mpasmwin/listing_layout.h"
#include "tools/mpasmwin/main_source_lines.h"
#include "tools/mpasmwin/usage.h"

namespace {

constexpr int GpasmMissing = 127;

#ifdef _WIN32
constexpr char PathListSeparator = ';';
constexpr const char* GpasmName = "\\gpasm.exe";
constexpr const char* DefaultPath = ".";
#else
constexpr char PathListSeparator = ':';
constexpr const char* GpasmName = "/gpasm";
constexpr const char* DefaultPath = "/usr/local/bin:/usr/bin:/bin";
#endif

bool IsProgram(const std::string& path) {
  struct stat info;
#ifdef _WIN32
  return ::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == S_IFREG;
#else
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
#endif
}

// gpasm is a public tool found like any command; only the optimiser's own call of this
// program avoids the search.
std::string FindGpasm() {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : DefaultPath;
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t end = folders.find(PathListSeparator, start);
    if (end == std::string::npos) end = folders.size();
    // An empty entry of PATH stands for the current folder.
    const std::string folder = end > start ? folders.substr(start, end - start) : std::string(".");
    const std::string candidate = folder + GpasmName;
    if (IsProgram(candidate)) return candidate;
    start = end + 1;
  }
  return std::string();
}

// The folders gpasm searches for an included file named without a folder: the one
// GPUTILS_HEADER_PATH names, else its default header folder: its installation's, or the one
// its usage text tells.
std::vector<std::string> GpasmSearchFolders(const std::string& gpasm) {
  if (const char* headerPath = std::getenv("GPUTILS_HEADER_PATH")) return {headerPath};
  // Asking gpasm costs a process start per assembly (some 12 ms): the installation's own
  // header folder is the one it would name.
  if (std::string folder = InstalledHeaderFolder(gpasm); !folder.empty()) return {folder};
  const ProcessResult usage = RunProcess(gpasm, {"--help"}, {ProcessOptions::Output::Capture, {}});
  const std::string folder = DefaultHeaderFolder(usage.output);
  if (folder.empty()) return {};
  return {folder};
}

// The listing arranged for the readers, its program part holding the lines of the main
// source alone. Should the source be unreadable now, no listed line is known to be its own,
// and every one stays.
std::string ListingForTheReaders(const std::string& gpasmText, const AssemblerOptions& options,
                                 const std::string& gpasm) {
  std::vector<std::string> mainSource;
  ReadGpasmLines(SourceArgument(options), mainSource);
  IncludedFiles included([&gpasm] { return GpasmSearchFolders(gpasm); });
  return KeepMainSourceLines(ArrangeListing(gpasmText, !options.caseSensitive), mainSource,
                             [&included](const std::string& name) { return included.Lines(name); });
}

void SayCannotWrite(const std::string& path, int error) {
  std::fprintf(stderr, "MpasmWin: %s: cannot write: %s\n", path.c_str(), std::strerror(error));
}

// Puts one of gpasm's files where gpasm would have written it: what gpasm wrote, whole, or
// nothing where gpasm removed the file. False when it cannot be written.
bool PlaceFile(const GpasmOutput& output, const std::string& path, const std::string& bytes) {
  if (output.fate == GpasmOutput::Fate::Removed) std::remove(path.c_str());
  if (output.fate != GpasmOutput::Fate::Written) return true;
  const int error = ReplaceFile(path, bytes);
  if (error != 0) SayCannotWrite(path, error);
  return error == 0;
}

// gpasm's files, each where gpasm would have written it, the listing last: it is what the
// optimiser reads next. The listing belongs in <base>.LST (or the file of that name in
// another letter case that is already there), arranged for the listing readers. `target`
// was chosen before gpasm ran.
bool PlaceOutputs(const GpasmOutputs& outputs, const AssemblerOptions& options, const std::string& target,
                  const std::string& gpasm) {
  const std::string base = BaseNameOf(SourceArgument(options));
  bool placed = true;
  for (GpasmFile file : {GpasmFile::Hex, GpasmFile::Cod, GpasmFile::ErrorFile}) {
    GpasmOutput output = outputs.Collect(file);
    const std::string path = base + GpasmExtension(file);
    if (file == GpasmFile::Cod) NameCodFile(output.bytes, path);
    placed = PlaceFile(output, path, output.bytes) && placed;
  }
  const GpasmOutput listing = outputs.Collect(GpasmFile::Listing);
  if (!options.listing || listing.fate != GpasmOutput::Fate::Written) return placed;
  return PlaceFile(listing, target, ListingForTheReaders(listing.bytes, options, gpasm)) && placed;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef M_MMAP_THRESHOLD
  // The listing passes through a few buffers of its size, one after the other: kept in the
  // heap, a freed buffer's pages serve the next one instead of being unmapped and faulted in
  // again.
  ::mallopt(M_MMAP_THRESHOLD, 256 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (AsksForHelp(args)) return std::fputs(MpasmWinUsage().c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
  AssemblerOptions options;
  if (!ParseAssemblerOptions(args, options)) {
    std::fprintf(stderr, "usage: MpasmWin [/e+|-] [/l+|-] [/wN] [/c+|-] [/m+|-] [/q] [/pPROC] [/dSYM=VAL] source\n");
    return 2;
  }
  const std::string gpasm = FindGpasm();
  if (gpasm.empty()) {
    std::fprintf(stderr, "MpasmWin: gpasm not found; install gputils (Debian/Ubuntu: apt-get install gputils)\n");
    return GpasmMissing;
  }
  const std::string source = SourceArgument(options);
  const std::string base = BaseNameOf(source);
  const std::string target = ListingPathFor(base);
  // What a run killed part way left beside the files.
  for (const std::string& path : {source, target, base + ".hex", base + ".cod", base + ".err"})
    RemoveLeftoverTemps(path);
  GpasmOutputs outputs;
  if (const int error = outputs.Prepare(source); error != 0) {
    std::fprintf(stderr, "MpasmWin: %s: cannot make gpasm's temporary files: %s\n", source.c_str(),
                 std::strerror(error));
    return 1;
  }
  // gpasm reports on standard output; what it reports goes to our standard error, like all
  // of our messages.
  const ProcessResult result =
      RunProcess(gpasm, GpasmArguments(options, outputs.OutputArgument()), {ProcessOptions::Output::Capture, {}});
  const ShownReports reports = ShowGpasmReports(result.output, options.quiet, source);
  std::fwrite(reports.text.data(), 1, reports.text.size(), stderr);
  if (result.ending != ProcessResult::Ending::Exited) {
    std::fprintf(stderr, "MpasmWin: %s\n", DescribeEnding(gpasm, result).c_str());
    return result.ending == ProcessResult::Ending::Signalled ? 128 + result.code : GpasmMissing;
  }
  // The listing is arranged whether or not the assembly succeeded: its error lines are
  // what the user reads.
  const bool placed = PlaceOutputs(outputs, options, target, gpasm);
  if (result.code != 0 && !reports.anyError)
    std::fprintf(stderr, "MpasmWin: %s: gpasm ended with exit code %d and reported no error\n", source.c_str(),
                 result.code);
  if (result.code != 0) return result.code;
  return placed ? 0 : 1;
}
