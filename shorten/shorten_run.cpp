#include "shorten/shorten_run.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "listing/listing_pass.h"
#include "listing/run.h"
#include "listing/scanner.h"
#include "listing/symbol_table.h"
#include "listing/text_file.h"
#include "platform/named_output.h"
#include "platform/replace_file.h"
#include "platform/shell_start.h"
#include "shell/driver.h"
#include "shell/reassemble.h"
#include "shell/window_progress.h"
#include "shorten/assembled_lines.h"
#include "shorten/included_jumps.h"
#include "shorten/kept_regions.h"
#include "shorten/program_facts.h"
#include "shorten/program_memory.h"
#include "shorten/user_source.h"
#include "shorten/way_out.h"
#include "shorten/working_copy.h"

namespace {

namespace fs = std::filesystem;

// A run that cannot go on says why; the outcome's failure is that line.
struct Refused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string ReadWhole(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw Refused(path + ": cannot read: " + std::strerror(errno));
  std::string bytes;
  char buffer[1 << 16];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) throw Refused(path + ": cannot read");
  return bytes;
}

// A file of the private working folder: nothing reads it after a crash, which removes the
// folder, so it needs neither a sync nor a rename.
void WriteWorkFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int error = errno;
  if (file != nullptr && std::fclose(file) != 0) written = false;
  if (!written) throw Refused(path + ": cannot write: " + std::strerror(error != 0 ? error : errno));
}

}  // namespace

bool WriteShortenedProgram(const std::string& output, const std::string& text, std::string& failure) {
  if (output == "-") {
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return true;
    failure = std::string("standard output: cannot write: ") + std::strerror(errno);
    return false;
  }
  if (const int error = WriteNamedOutput(ResolveNamedOutput(output), text); error != 0) {
    failure = output + ": cannot write: " + std::strerror(error);
    return false;
  }
  return true;
}

namespace {

// The private folder of a run, beside the output (or the source when the output is standard
// output), locked while the run lives so that a later run removes it only if this one was
// killed.
class WorkFolder {
 public:
  explicit WorkFolder(const std::string& beside) {
    RemoveLeftoverTemps(beside);
    fd_ = CreateTempFolderBeside(beside, path_);
    if (fd_ < 0) throw Refused(beside + ": cannot make a working folder beside it: " + std::strerror(errno));
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  ~WorkFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    ::close(fd_);
  }
  // A subfolder of its own for each assembly, so that their files never meet.
  std::string Sub(const std::string& name) const {
    const std::string sub = path_ + "/" + name;
    fs::create_directory(sub);
    return sub;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }
std::string Stem(const std::string& path) {
  const std::string name = FileName(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
}

// A CODE, UDATA or EXTERN line makes a program for the linker, which the engine's listing
// cannot place.
std::optional<std::size_t> RelocatableLine(const std::vector<UserLine>& lines,
                                           const std::vector<SourceLineFields>& fields) {
  static constexpr std::string_view Sections[] = {"CODE",      "CODE_PACK", "UDATA",     "UDATA_ACS", "UDATA_OVR",
                                                  "UDATA_SHR", "IDATA",     "IDATA_ACS", "EXTERN",    "GLOBAL"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view mnemonic = fields[i].Mnemonic(lines[i].text);
    for (const std::string_view section : Sections)
      if (EqualsUpperCased(mnemonic, section)) return i;
  }
  return std::nullopt;
}

// The bytes each form takes.
int WrittenBytes(WrittenForm form) {
  switch (form) {
    case WrittenForm::RelativeCall:
    case WrittenForm::Bra: return 2;
    case WrittenForm::Call:
    case WrittenForm::Goto:
    case WrittenForm::SkipAndBra: return 4;
    case WrittenForm::SkipAndGoto: return 6;
  }
  return 0;
}
int GotBytes(const std::string& form) {
  if (form.find('+') != std::string::npos) return form.find("GOTO") != std::string::npos ? 6 : 4;
  return form == "CALL" || form == "GOTO" ? 4 : 2;
}

class ShortenRun {
 public:
  ShortenRun(const ShortenOptions& options, const std::string& assemblerDir, std::string& assemblerOutput)
      : options_(options), assemblerDir_(assemblerDir), assemblerOutput_(assemblerOutput) {
    outcome_.source = options.source;
    outcome_.output = options.output == "-" ? "standard output" : options.output;
    outcome_.level = options.level;
    outcome_.relaxToReach = options.relaxToReach;
  }

  ShortenOutcome Run() {
    try {
      Shorten();
      outcome_.completed = true;
    } catch (const Refused& refused) {
      outcome_.failure = refused.what();
    } catch (const std::exception& error) {
      outcome_.failure = options_.source + ": " + error.what();
    }
    return outcome_;
  }

 private:
  void Shorten() {
    const std::string bytes = ReadWhole(options_.source);
    RefuseToWriteUsersFiles();
    const std::vector<UserLine> lines = SplitUserSource(bytes);
    std::vector<SourceLineFields> fields = SplitUserLines(lines);
    if (const std::optional<std::size_t> line = RelocatableLine(lines, fields))
      throw Refused(options_.source + ":" + std::to_string(*line + 1) +
                    ": a relocatable program (CODE, UDATA and EXTERN for the linker) is not shortened yet");
    // Beside the output, where its temporary file will be; beside the source when the output
    // is written into (standard output, a device, a pipe).
    const NamedOutput output = ResolveNamedOutput(options_.output);
    const WorkFolder work(options_.output == "-" || output.writtenInto ? options_.source : output.path);

    // The program as given, but for a listing with its symbol table, which changes no code.
    const std::string given = work.Sub("given") + "/" + FileName(options_.source);
    WriteWorkFile(given, WithSymbolTableListed(lines));
    const ProcessResult first = Assemble(given, true);
    if (!first.Succeeded()) {
      assemblerOutput_ = first.output;
      ReplaceAll(assemblerOutput_, given, options_.source);
      // Without regard to case, a label "done" is the header's bit name DONE.
      const bool caseClash = first.output.find("uplicat") != std::string::npos;
      throw Refused(options_.source + ": does not assemble as given (" + EndingText(first) + ")" +
                    (caseClash ? ", assembled as MPASM assembles, without regard to letter case" : "") +
                    "; nothing was changed");
    }
    const std::string givenBase = fs::path(given).parent_path().string() + "/" + Stem(given);
    outcome_.bytesBefore = ProgramMemoryBytes(ReadWhole(givenBase + ".hex"));
    const AssembledLines assembled(ReadWhole(givenBase + ".LST"));
    ::Run symbols;
    symbols.ListingFileName = givenBase + ".LST";
    ReadListingPass(symbols, ListingPassScope::SymbolsOnly);
    if (!symbols.Gathered.symbols.value_or(false))
      throw Refused(options_.source + ": the assembler's listing has no symbol table");
    const ProgramFacts facts(lines, std::move(fields), assembled, symbols.SymbolList);
    std::vector<std::string> kept = FindKeptLines(facts);
    // A program without the processor's header tests STATUS by its address: the working copy
    // names it, so that the engine may make such a test one conditional branch.
    const std::optional<std::int64_t> status = facts.Symbol("STATUS");
    const bool statusUnnamed = !status;
    const bool statusDefined = statusUnnamed || *status == 0xFD8;
    std::vector<std::string> preamble = Preamble();
    if (statusUnnamed) preamble.push_back("STATUS EQU H'0FD8'");
    outcome_.included = FindIncludedJumps(facts, [this](std::string_view name) { return IncludedText(name); });
    RefuseToWriteUsersFiles();

    // A form the engine would make longer than the user's is kept as written, and the engine
    // runs again without it: the output is never larger, instruction by instruction.
    for (int attempt = 0;; ++attempt) {
      outcome_.candidates = FindCandidates(facts, kept, CandidateRules{options_.relaxToReach});
      const std::vector<WorkLine> copy = MakeWorkingCopy(facts, outcome_.candidates, kept, statusDefined, preamble);
      const std::string engineSource = RunEngine(work.Sub("engine" + std::to_string(attempt)), copy);
      ShortenedProgram shortened = MapBack(facts, outcome_.candidates, copy, engineSource);
      if (!shortened.failure.empty())
        throw Refused(options_.source + ": the optimised program cannot be read back (" + shortened.failure +
                      "); nothing was written");
      bool lengthened = false;
      for (std::size_t c = 0; c < outcome_.candidates.size(); ++c) {
        const Candidate& candidate = outcome_.candidates[c];
        if (shortened.formGot[c].empty() || GotBytes(shortened.formGot[c]) <= WrittenBytes(candidate.written)) continue;
        kept[candidate.line] = "the optimiser would have made it longer";
        lengthened = true;
      }
      if (lengthened && attempt < 2) continue;
      if (lengthened) throw Refused(options_.source + ": the optimiser keeps lengthening forms; nothing was written");
      const std::string output = JoinUserSource(shortened.lines);
      const std::string checkListing = Check(work, output, engineBase_);
      // A table that would change its page keeps the code before it as written, and the
      // engine runs again.
      if (!FindComputedJumps(facts).empty() && MovedTablesPinned(facts, shortened, AssembledLines(checkListing), kept)) {
        if (attempt < 2) continue;
        throw Refused(options_.source + ": a computed jump's table keeps moving to another page; nothing was written");
      }
      outcome_.formGot = std::move(shortened.formGot);
      outcome_.bankSelectsDropped = std::move(shortened.bankSelectsDropped);
      outcome_.pairsFolded = std::move(shortened.pairsFolded);
      outcome_.text = output;
      return;
    }
  }

  // A computed jump's table in the output lies in the 256-byte pages it lay in, or the lines
  // from its section's start to its end are kept (returns true then). Where the program sets
  // PCLATH from an address (MOVLW HIGH Table), the assembler works the page out anew: the
  // table need only not cross into a page it did not cross into.
  static bool MovedTablesPinned(const ProgramFacts& facts, const ShortenedProgram& shortened,
                                const AssembledLines& checked, std::vector<std::string>& kept) {
    bool pinned = false;
    const auto page = [](std::int64_t address) { return address >> 8; };
    for (const ComputedJump& jump : FindComputedJumps(facts)) {
      const AssembledLine write = facts.Code(jump.write);
      const AssembledLine last = facts.Code(jump.lastEntry);
      const AssembledLine newWrite = checked.Line(shortened.outputLineOf[jump.write] + 1);
      const AssembledLine newLast = checked.Line(shortened.outputLineOf[jump.lastEntry] + 1);
      const std::int64_t end = last.address + 2 * std::int64_t(last.words.size()) - 1;
      const std::int64_t newEnd = newLast.address + 2 * std::int64_t(newLast.words.size()) - 1;
      if (page(newWrite.address) == page(write.address) && page(newEnd) == page(end)) continue;
      // From the MOVLW HIGH on: the page it loads must be the table's.
      const std::size_t load = PageLoad(facts, jump.write);
      if (load != std::string::npos) {
        const std::int32_t start = facts.Code(load).address;
        const std::int32_t newStart = checked.Line(shortened.outputLineOf[load] + 1).address;
        if (page(newStart) == page(newEnd) || page(start) != page(end)) continue;
      }
      std::size_t from = jump.write;
      while (from > 0 && !facts.MnemonicIs(from, "ORG")) --from;
      const std::string why = "it would move the table of the computed jump of line " +
                              std::to_string(jump.write + 1) + " to another 256-byte page";
      for (std::size_t i = from; i <= jump.lastEntry; ++i)
        if (kept[i].empty()) kept[i] = why;
      pinned = true;
    }
    return pinned;
  }

  // An included file as the assemblies found it, from the current folder; else beside the
  // program. A file found in neither is the assembler's own (a processor header).
  std::optional<std::string> IncludedText(std::string_view name) {
    const fs::path file(name);
    for (const fs::path& candidate : {file, fs::path(options_.source).parent_path() / file}) {
      std::error_code error;
      if (!fs::is_regular_file(candidate, error)) continue;
      try {
        includedFiles_.push_back(candidate);
        return ReadWhole(candidate.string());
      } catch (const Refused&) {
        return std::nullopt;
      }
    }
    return std::nullopt;
  }

  // Whether `a` and `b` name one file, there or not yet.
  static bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code error;
    if (fs::exists(a, error) && fs::exists(b, error)) return fs::equivalent(a, b, error);
    return fs::weakly_canonical(a, error) == fs::weakly_canonical(b, error);
  }

  // The output and the report never replace the user's own files (the program, the files it
  // includes) nor each other. A refused report is not written either.
  void RefuseToWriteUsersFiles() {
    const std::pair<const std::string&, std::string_view> named[] = {{options_.output, "output"},
                                                                      {options_.report, "report"}};
    for (const auto& [path, what] : named) {
      if (path.empty() || path == "-") continue;
      std::string is;
      if (SameFile(path, options_.source)) is = "is the program itself";
      for (const fs::path& file : includedFiles_)
        if (is.empty() && SameFile(path, file)) is = "is a file the program includes";
      if (!is.empty()) is += ", which is never changed";
      if (is.empty() && what == "report" && options_.output != "-" && SameFile(path, options_.output))
        is = "is the output too";
      if (is.empty()) continue;
      outcome_.reportRefused = what == "report";
      throw Refused(path + ": " + is + ": name another " + std::string(what));
    }
  }

  static std::string WithSymbolTableListed(const std::vector<UserLine>& lines) {
    std::string text;
    for (const UserLine& line : lines)
      text.append(MayBeAListDirective(line.text) ? ListedSymbolTable(line.text) : line.text).append(line.end);
    return text;
  }

  // The user's own program (as given, and shortened) is assembled with what the command line
  // gives; the working copy carries the same in its preamble.
  ProcessResult Assemble(const std::string& source, bool asTheUserDoes) {
    ++outcome_.assemblies;
    std::vector<std::string> arguments = AssemblerOptions();
    if (asTheUserDoes) {
      if (!options_.processor.empty()) arguments.push_back("/p" + options_.processor);
      for (const std::string& define : options_.defines) arguments.push_back("/d" + define);
    }
    const std::string executable = assemblerDir_ + AssemblerName;
    const ProcessResult result = StartThroughShell(executable, arguments, source);
    if (result.ending == ProcessResult::Ending::NotStarted)
      throw Refused(executable + ": cannot start the assembler: " + std::strerror(result.code));
    return result;
  }

  std::vector<std::string> Preamble() const {
    std::vector<std::string> lines;
    if (!options_.processor.empty()) lines.push_back("    PROCESSOR " + options_.processor);
    for (const std::string& define : options_.defines) {
      const std::size_t equals = define.find('=');
      std::string line = "#DEFINE ";
      line.append(define, 0, equals);
      if (equals != std::string::npos) line.append(" ").append(define, equals + 1);
      lines.push_back(std::move(line));
    }
    return lines;
  }

  // Runs the engine on the working copy in `folder`; gives the source it leaves.
  std::string RunEngine(const std::string& folder, const std::vector<WorkLine>& copy) {
    const std::string base = folder + "/" + Stem(options_.source);
    WriteWorkFile(base + ".S", WorkingCopyText(copy));
    const ProcessResult placeholders = Assemble(base + ".S", false);
    if (!placeholders.Succeeded()) {
      assemblerOutput_ = placeholders.output;
      throw Refused(options_.source + ": the working copy with placeholders does not assemble (" +
                    EndingText(placeholders) + "); nothing was written");
    }
    ::Run run;
    run.ListingFileName = base + ".LST";
    run.SourceFileName = base + ".S";
    run.AssemblerDir = assemblerDir_;
    run.OptimiseLevel = static_cast<std::uint8_t>(options_.level);
    run.RelaxToReach = options_.relaxToReach;
    TApplication application;
    TForm2 form;
    application.MainForm = &form;
    WindowProgress progress(application, form);
    const bool done = RunOptimiser(run, progress, RealSteps(application, form));
    outcome_.assemblies += run.Tally.Assemblies;
    if (!done)
      throw Refused(options_.source + ": the optimiser failed on the working copy (" + run.Failure.cause +
                    "); nothing was written");
    engineBase_ = base;
    return ReadWhole(base + ".S");
  }

  // The line that loads PCLATH from an address for a computed jump: the MOVLW HIGH ... before a
  // MOVWF PCLATH, after the last label before the jump; npos when the page is a number.
  static std::size_t PageLoad(const ProgramFacts& facts, std::size_t write) {
    for (std::size_t i = write; i-- > 0 && facts.fields[i].labelSize == 0;) {
      if (!facts.MnemonicIs(i, "MOVWF") || !EqualsUpperCased(FirstOperand(facts.Operands(i)), "PCLATH")) continue;
      const std::size_t load = facts.PreviousCodeLine(i);
      if (load == std::string::npos || !facts.MnemonicIs(load, "MOVLW")) return std::string::npos;
      std::string operand(facts.Operands(load));
      UpperAsciiInPlace(operand);
      return operand.find("HIGH") != std::string::npos ? load : std::string::npos;
    }
    return std::string::npos;
  }

  // The output assembled once more must make exactly the engine's code; gives its listing.
  std::string Check(const WorkFolder& work, const std::string& output, const std::string& engineBase) {
    const std::string check = work.Sub("check") + "/" + FileName(options_.source);
    WriteWorkFile(check, output);
    const ProcessResult assembled = Assemble(check, true);
    const std::string checkBase = fs::path(check).parent_path().string() + "/" + Stem(check);
    if (!assembled.Succeeded() || ReadWhole(checkBase + ".hex") != ReadWhole(engineBase + ".hex"))
      throw Refused(options_.source + ": the shortened program does not assemble to the optimiser's code; nothing "
                    "was written");
    outcome_.bytesAfter = ProgramMemoryBytes(ReadWhole(checkBase + ".hex"));
    if (outcome_.bytesAfter > outcome_.bytesBefore)
      throw Refused(options_.source + ": the shortened program came out larger; nothing was written");
    return ReadWhole(checkBase + ".LST");
  }

  const ShortenOptions& options_;
  const std::string& assemblerDir_;
  std::string& assemblerOutput_;
  ShortenOutcome outcome_;
  std::string engineBase_;  // the base path of the engine's last files
  std::vector<fs::path> includedFiles_;  // the files the program includes, as found
};

}  // namespace

ShortenOutcome ShortenProgram(const ShortenOptions& options, const std::string& assemblerDir,
                              std::string& assemblerOutput) {
  return ShortenRun(options, assemblerDir, assemblerOutput).Run();
}
