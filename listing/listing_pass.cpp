#include "listing/listing_pass.h"

#include <filesystem>
#include <string>
#include <string_view>

#include "listing/assembly_errors.h"
#include "listing/code_size.h"
#include "listing/line_layout.h"
#include "listing/listing_check.h"
#include "listing/run.h"
#include "listing/scanner.h"
#include "listing/text_file.h"

namespace {

// ---- The program lines ----------------------------------------------------------------

// Shorter lines carry no source text (a line number alone, a page heading's tail).
constexpr std::size_t ShortestKeptLine = SourceTextStart;

enum class LineVerdict { Take, Drop, EndOfProgram };

// The reader compares on upper case and keeps every column where the listing put it, so
// only the end of the line is trimmed. Quoted text keeps its case: it is data.
std::string_view TrimEnd(std::string_view line) {
  while (!line.empty() && static_cast<unsigned char>(line.back()) <= 32) line.remove_suffix(1);
  return line;
}

// A form feed starts every page after the first; its heading, and any line that begins with
// a tab or another control byte, is no program line.
bool BeginsWithControlOrHighByte(std::string_view line) {
  const unsigned char first = static_cast<unsigned char>(line.front());
  return first < 32 || first >= 128;
}

bool WordInSourceStart(std::string_view word, std::string_view line) {
  const std::uint32_t column = FindWordUpTo(word, line, SourceColumn + 1);
  return column >= SourceColumn - 1;
}

// A LIST directive with operands chooses the processor and the radix the program is
// assembled with ("LIST P=18F452, R=DEC"), whatever its spacing: without it the new source
// would not assemble, or would read its numbers in another radix. A bare LIST only switches
// the listing on again. Only a directive that lies whole in the source text counts: a LIST
// at column 28 begins among the assembler's columns, and its source text would be "IST ...".
bool ListDirectiveWithOperands(std::string_view line) {
  constexpr std::string_view List = "LIST";
  const std::uint32_t column = FindWordUpTo(List, line, SourceColumn + 1);
  if (column < SourceColumn) return false;
  std::string_view rest = line.substr(column - 1 + List.size());
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  return !rest.empty() && rest.front() != ';';
}

// Whether any test but the length's could apply: each needs a word beginning with S, L or M in
// column 1, or one beginning with L, N or R where the source text starts, in any letter case.
// Most program lines have neither, and are settled by their length alone.
bool NamedByATest(std::string_view line) {
  const char first = UpperAscii(line.front());
  if (first == 'S' || first == 'L' || first == 'M') return true;
  for (std::size_t i = SourceTextStart - 1; i <= SourceTextStart + 1 && i < line.size(); ++i) {
    const char c = UpperAscii(line[i]);
    if (c == 'L' || c == 'N' || c == 'R') return true;
  }
  return false;
}

// The tests in their order, on a line upper-cased; where they overlap, the earlier one decides.
LineVerdict JudgeNamedLine(std::string_view line) {
  // The symbol table follows the last program line.
  if (FindWordIs("SYMBOL", line, 1)) return LineVerdict::EndOfProgram;
  if (FindWordIs("RAM_BANK", line, SourceColumn)) return LineVerdict::Drop;
  // The processor directive (" LIST  P=18F...") must reach the rewritten source.
  if (FindTextIs("LIST  P", line, SourceColumn + 1)) return LineVerdict::Take;
  if (ListDirectiveWithOperands(line)) return LineVerdict::Take;
  if (WordInSourceStart("LIST", line)) return LineVerdict::Drop;
  if (WordInSourceStart("NOLIST", line)) return LineVerdict::Drop;
  if (FindWordIs("LOC", line, 1)) return LineVerdict::Drop;  // the column heading
  if (FindWordIs("MESSAGE[308]:", line, 1)) return LineVerdict::Drop;
  if (FindWordIs("MPASM", line, 1)) return LineVerdict::Drop;  // the page heading
  if (line.size() < ShortestKeptLine) return LineVerdict::Drop;
  return LineVerdict::Take;
}

// ---- The symbol table -------------------------------------------------------------------

// The table starts at a line the assembler begins with "SYMBOL" in upper case and ends at
// its memory usage map; the heading of the table follows its first line.
constexpr std::string_view SectionStart = "SYMBOL";
constexpr std::string_view SectionEnd = "MEMORY USAGE MAP";

// The table's end is recognised in any letter case, its start only in upper case.
bool IsSectionEnd(std::string_view line) { return StartsWithUpperCased(line, SectionEnd); }

// The assembler writes a value in hexadecimal with leading zeros ("00000F80") and in decimal
// otherwise; a second word that begins with neither a digit nor "00" is a repeated heading.
bool ReadSymbolValue(const char* text, std::uint32_t& value) {
  if (text[0] == '0' && text[1] == '0') {
    value = static_cast<std::uint32_t>(HexToInt(text));
    return true;
  }
  if (text[0] >= '0' && text[0] <= '9') {
    value = DecimalPrefix(text);
    return true;
  }
  return false;
}

bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

// A form feed before a name (a page break inside the table) is not part of the name.
std::string_view TrimName(std::string_view name) {
  while (!name.empty() && IsTrimmed(name.front())) name.remove_prefix(1);
  while (!name.empty() && IsTrimmed(name.back())) name.remove_suffix(1);
  return name;
}

// Turns a table line into an entry, when it holds a name and a value.
void AddSymbolEntry(Scanner& scanner, std::string_view line, SymbolTable& symbols, std::string& entry) {
  scanner.SetLineBuffer(line);
  scanner.ScanPos = 0;
  scanner.ReadToken();
  if (scanner.TokenBuffer[0] == '\0') return;
  entry.assign(TrimName(scanner.Token()));
  scanner.SkipBlanks();
  scanner.ReadToken();
  if (scanner.TokenBuffer[0] == '\0') return;
  std::uint32_t value;
  if (!ReadSymbolValue(scanner.TokenBuffer, value)) return;
  entry += ',';
  entry += std::to_string(value);
  symbols.Add(entry);
}

// Where the pass stands in the symbol table: only lines ended by a line feed are examined.
enum class TableState { Searching, Heading, Entries, Done };

class PassOverLines {
 public:
  PassOverLines(Run& run, ListingPassScope scope)
      : run_(run),
        checksAndCodeSize_(scope == ListingPassScope::WithChecksAndCodeSize),
        programLines_(scope != ListingPassScope::SymbolsOnly) {}

  // Handles one line; `lineFeedEnded` is false for the read that met the end of the file,
  // whose text the symbol table never takes.
  void Take(std::string_view line, bool lineFeedEnded) {
    ListingGathered& gathered = run_.Gathered;
    if (checksAndCodeSize_ && gathered.firstErrorLine.empty() && RecordsAssemblyError(line))
      gathered.firstErrorLine.assign(TrimEnd(line));
    if (lineFeedEnded && table_ != TableState::Done) TakeTableLine(line);
    if (!programEnded_ && programLines_) {
      if (checksAndCodeSize_) {
        code_.Take(line);
        if (gathered.foreignListingCause.empty()) gathered.foreignListingCause = ForeignListingCause(line);
      }
      TakeProgramLine(line);
    }
  }

  bool TableFound() const { return table_ != TableState::Searching; }
  std::int64_t CodeBytes() const { return checksAndCodeSize_ ? code_.Bytes() : -1; }

 private:
  void TakeTableLine(std::string_view line) {
    switch (table_) {
      case TableState::Searching:
        if (line.substr(0, SectionStart.size()) == SectionStart) table_ = TableState::Heading;
        break;
      case TableState::Heading:
        table_ = TableState::Entries;
        break;
      case TableState::Entries:
        if (IsSectionEnd(line)) table_ = TableState::Done;
        else AddSymbolEntry(scanner_, line, run_.SymbolList, entry_);
        break;
      case TableState::Done:
        break;
    }
  }

  // What the passes read of a line is kept upper-cased when the line is taken. A line that
  // only its length settles, as most are, is upper-cased where it is kept; one that a test
  // names is judged upper-cased.
  void TakeProgramLine(std::string_view line) {
    line = TrimEnd(line);
    if (line.empty() || BeginsWithControlOrHighByte(line)) return;
    if (!NamedByATest(line)) {
      if (line.size() >= ShortestKeptLine) run_.ListingLines.AddUpperCased(line);
      return;
    }
    upper_.assign(line);
    UpperListingLineInPlace(upper_.data(), upper_.size());
    const LineVerdict verdict = JudgeNamedLine(upper_);
    if (verdict == LineVerdict::EndOfProgram) programEnded_ = true;
    if (verdict == LineVerdict::Take) run_.ListingLines.Add(upper_);
  }

  Run& run_;
  const bool checksAndCodeSize_;
  const bool programLines_;
  Scanner scanner_;
  ProgramMemoryCount code_;
  std::string entry_;
  std::string upper_;
  TableState table_ = TableState::Searching;
  bool programEnded_ = false;
};

void Pass(Run& run, ListingPassScope scope) {
  ListingGathered& gathered = run.Gathered;
  ListingFileReader reader;
  gathered.opened = reader.Open(run.ListingFileName);
  if (!gathered.opened) {
    run.Failure.Note(run.ListingFileName, "cannot open", reader.ErrorNumber());
    gathered.symbols = gathered.programLines = false;
    return;
  }
  // A kept line holds 28 characters or more and a line feed: the file's size bounds both the
  // lines and their source texts. Reserved room that is never filled costs no memory.
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(run.ListingFileName, error);
  if (!error)
    run.ListingLines.Reserve(static_cast<std::size_t>(bytes / (ShortestKeptLine + 1) + 1),
                             static_cast<std::size_t>(bytes));
  PassOverLines pass(run, scope);
  std::string_view line;
  // The text of the read that meets the end of the file is handled too: a last line without
  // a line feed is a program line, but no table line.
  bool moreLines = true;
  while (moreLines) {
    moreLines = reader.ReadLine(line);
    pass.Take(line, moreLines);
  }
  run.LineCount = static_cast<std::uint32_t>(run.ListingLines.Count());
  run.ListingCodeBytes = pass.CodeBytes();
  if (reader.Failed()) {
    run.Failure.Note(run.ListingFileName, "cannot read", reader.ErrorNumber());
    gathered.symbols = gathered.programLines = false;
    return;
  }
  gathered.programLines = true;
  gathered.symbols = pass.TableFound();
}

}  // namespace

void ReadListingPass(Run& run, ListingPassScope scope) {
  run.Gathered = ListingGathered{};
  run.ListingCodeBytes = -1;
  run.SymbolList.Clear();
  run.SymbolList.Add("");
  run.ListingLines.Clear();
  try {
    Pass(run, scope);
  } catch (...) {
    run.Failure.NoteCurrentException(run.ListingFileName);
    run.LineCount = static_cast<std::uint32_t>(run.ListingLines.Count());
    run.Gathered.symbols = run.Gathered.programLines = false;
  }
}
