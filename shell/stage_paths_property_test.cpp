// The first stage hands its new source to the bank-select sweeps as a stream; the same source
// written to the file and read back by the sweeps must give the same program. Random listings
// of odd layouts go through whole runs both ways, with a stand-in assembler that lists the
// source it is given, so that the second stage and the tidy-up run on what the first stage
// wrote: both ways must leave the same bytes and end the same way.
//
// VELKAR_PROPERTY_CASES sets the number of listings (default 300); VELKAR_PROPERTY_SEED the
// first seed, so that a long run can go on where another left off.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "listing/listing_check.h"
#include "listing/listing_reader.h"
#include "listing/listing_test_support.h"
#include "listing/listing_tidy.h"
#include "listing/run.h"
#include "listing/symbol_table.h"
#include "passes/remove_bank_selects.h"
#include "passes/shorten_calls_and_jumps.h"
#include "passes/tighten_conditions.h"
#include "shell/driver.h"

namespace {

unsigned long EnvironmentNumber(const char* name, unsigned long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoul(text, nullptr, 10) : fallback;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// ---- A stand-in assembler --------------------------------------------------------------

// The words it sizes: two-word instructions, and what takes no program memory.
bool IsTwoWordInstruction(const std::string& word) {
  return word == "CALL" || word == "GOTO" || word == "LFSR" || word == "MOVFF";
}
bool TakesNoMemory(const std::string& word) {
  return word.empty() || word[0] == ';' || word == "EQU" || word == "END" || word == "LIST" ||
         word == "NOLIST" || word == "ORG";
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : line + " ") {
    if (c == ' ' || c == '\t' || c == ',' || c == ';') {
      if (!word.empty()) words.push_back(Upper(word));
      word.clear();
      if (c == ';') break;
    } else {
      word += c;
    }
  }
  return words;
}

// Lists a source in the layout the optimiser reads: each source line behind a 28-column prefix
// with the address of the code it holds, then the symbol table of its labels. Every instruction
// takes one word but for the two-word ones, which is all the passes' distances need.
std::string ListSource(const std::string& source) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source[i] == '\r' || source[i] == '\n') {
      lines.push_back(line);
      line.clear();
      if (source[i] == '\r' && i + 1 < source.size() && source[i + 1] == '\n') ++i;
    } else {
      line += source[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  std::string listing = "MPASM 5.51  PROG.S  12-13-2026  PAGE 1\nLOC  OBJECT CODE     LINE SOURCE TEXT\n";
  std::map<std::string, std::int32_t> labels;
  std::int32_t address = 0;
  for (const std::string& text : lines) {
    std::vector<std::string> words = Words(text);
    const bool labelled = !text.empty() && text[0] != ' ' && text[0] != '\t' && text[0] != ';';
    if (labelled && !words.empty()) {
      labels.emplace(words[0], address);
      words.erase(words.begin());
    }
    const std::string mnemonic = words.empty() ? std::string() : words[0];
    const int bytes = TakesNoMemory(mnemonic) ? 0 : IsTwoWordInstruction(mnemonic) ? 4 : 2;
    listing += ListingLine(bytes > 0 ? address : -1, text) + "\n";
    address += bytes;
  }
  listing += "SYMBOL TABLE\n  LABEL                             VALUE\n\n";
  for (const auto& [name, value] : labels) {
    char entry[400];
    std::snprintf(entry, sizeof entry, "%-34s %08X\n", name.c_str(), static_cast<unsigned>(value));
    listing += entry;
  }
  return listing + "\nMEMORY USAGE MAP ('X' = Used,  '-' = Unused)\n";
}

// ---- Random listings of odd layouts -----------------------------------------------------

class ListingMaker {
 public:
  explicit ListingMaker(std::uint32_t seed) : random_(seed) {}

  std::string Make() {
    std::string listing;
    if (Pick(4) == 0) listing += "\fMPASM 5.51  PROG.S  PAGE 1\n";
    std::int32_t address = 0;
    const int count = 1 + static_cast<int>(Pick(30));
    for (int i = 0; i < count; ++i) {
      // Inline assembler around a few lines, which its blocks take as they stand.
      std::string text = Pick(10) == 0 ? ";[S@I@ASM]" : Pick(10) == 0 ? ";[E@I@ASM]" : SourceText();
      if (Pick(6) == 0) text = Mixed(text);
      const bool hasAddress = Pick(3) != 0;
      std::string line = OddPrefix(hasAddress ? address : -1) + text;
      if (Pick(15) == 0) line += std::string(Pick(400), Pick(2) ? ' ' : 'x');
      if (Pick(20) == 0) line += "\r";
      listing += line + "\n";
      if (hasAddress) address += 2 * static_cast<std::int32_t>(1 + Pick(3));
    }
    if (Pick(8) != 0) listing += SymbolTable(address);
    return listing;
  }

 private:
  std::uint32_t Pick(std::uint32_t n) { return static_cast<std::uint32_t>(random_() % n); }

  std::string SourceText() {
    static const char* const vocabulary[] = {
        "    MOVLB 1", "    movlb 2 ; two", "    MOVLW 5", "L1 EQU $", "L2", "    CLRF X,0",
        "    BTFSS STATUS,2", "    BTFSC STATUS,0 ,1", "    BTFSS STATUS,2 , 0", "    BTFSC status,4,BANKED",
        "    BTFSC STATUS,1", "    BTFSS STATUS,2,", "    BRA L1", "    bra l2", "    BRA FAR", "    decfsz n,f",
        "", "; c", ";[S@I@ASM]", ";[E@I@ASM]", ";[e@i@asm]", "    DB 'a\rb' ; c", "    db \"x\ry\"", "    db 'a\r;[E@I@ASM]\r'b",
        "    MOVLB\t3", "    NOP;@USE@_CALL L1", "    NOP;@USE@_GOTO L2", "    NOP;@USE@_GOTO FAR",
        "    NOP;@USE@_TGOTO 1,STATUS,2,L1,0", "    NOP;@USE@_TGOTO 0,PORTB,3,L2", "    NOP;@USE@_TGOTO 1,STATUS,0,L2,1",
        "    NOP;[BZ@] L1", "    NOP;[CALL@] FAR", "    NOP ;[S@I@ASM]", "    movlw 'q'\r    MOVLB 4",
        " LIST P=18F452", " list r=dec", "LIST", " NOLIST", "RAM_BANK", "    END", "\tBTFSC\tSTATUS,2",
        "    BTFSC STATUS,2\t,1", "    INCFSZ X,F", "    CPFSEQ X", "    SKPZ", "    BTFSC LONG_NAME_OF_A_REGISTER_"
        "THAT_GOES_ON_AND_ON_AND_ON,2", "    BRA LABEL_OF_SEVENTY_CHARACTERS_XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX",
    };
    return vocabulary[Pick(std::size(vocabulary))];
  }

  std::string Mixed(std::string text) {
    for (char& c : text)
      if (Pick(2) == 0) c = static_cast<char>(std::islower(static_cast<unsigned char>(c)) ? std::toupper(c) : std::tolower(c));
    return text;
  }

  // Mostly the assembler's 28 columns; now and then one column short or long, a tab or a
  // control byte in column 1, a lower-case address.
  std::string OddPrefix(std::int32_t address) {
    std::string prefix = ListingLine(address, "");
    switch (Pick(12)) {
      case 0: prefix.pop_back(); break;
      case 1: prefix += ' '; break;
      case 2: prefix[0] = '\t'; break;
      case 3: prefix[0] = '\f'; break;
      case 4:
        for (char& c : prefix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        break;
      default: break;
    }
    return prefix;
  }

  std::string SymbolTable(std::int32_t end) {
    std::string table = "SYMBOL TABLE\n  LABEL                             VALUE\n\n";
    const std::pair<const char*, std::int32_t> symbols[] = {
        {"L1", static_cast<std::int32_t>(Pick(static_cast<std::uint32_t>(end) + 8))},
        {"L2", static_cast<std::int32_t>(Pick(static_cast<std::uint32_t>(end) + 8))},
        {"FAR", 0x4000},
        {"LABEL_OF_SEVENTY_CHARACTERS_XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX", 4},
        {"LABEL_OF_SEVENTY_CHARACTERS_XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX", 0x3000},
    };
    for (const auto& [name, value] : symbols) {
      char entry[200];
      std::snprintf(entry, sizeof entry, "%-34s %08X\n", name, static_cast<unsigned>(value));
      table += entry;
    }
    return table + "\nMEMORY USAGE MAP\n";
  }

  std::mt19937 random_;
};

// ---- Both ways through a run ------------------------------------------------------------

struct Outcome {
  bool completed = false;
  std::string failure;
  std::string source;
  std::string listing;
};

Outcome RunBothStages(const std::string& listing, std::uint8_t level, bool relaxToReach, bool streamed) {
  TestTempDir folder;
  Run run;
  run.ListingFileName = folder.Write("PROG.LST", listing);
  run.SourceFileName = folder.Write("PROG.S", "    OLD SOURCE\r\n");
  run.OptimiseLevel = level;
  run.RelaxToReach = relaxToReach;
  const OptimiserSteps steps{
      [](Run& r, Progress&) { return CheckListing(r); },
      [](Run& r, Progress&) { return ReadSymbolTable(r); },
      [](Run& r, Progress&) { return ReadListing(r); },
      [streamed](Run& r, Progress& p) {
        // The driver asks for the stream; the file way writes the source and reads it back.
        r.HoldNewSource = streamed;
        return ShortenCallsAndJumps(r, p);
      },
      RemoveBankSelects,
      [](Run& r, Progress&) {
        WriteBytes(r.ListingFileName, ListSource(TestTempDir::Read(r.SourceFileName)));
        return true;
      },
      TightenConditions,
      TidyListing,
  };
  SilentProgress progress;
  Outcome outcome;
  outcome.completed = RunOptimiser(run, progress, steps);
  // The folders differ; the file's name and the cause must not.
  const std::string& failed = run.Failure.file;
  outcome.failure = failed.substr(failed.rfind('/') + 1) + ": " + run.Failure.cause;
  outcome.source = TestTempDir::Read(run.SourceFileName);
  outcome.listing = TestTempDir::Read(run.ListingFileName);
  return outcome;
}

TEST(StagePathsProperty, StreamedAndReadBackSourcesGiveTheSameRuns) {
  const unsigned long cases = EnvironmentNumber("VELKAR_PROPERTY_CASES", 300);
  const unsigned long firstSeed = EnvironmentNumber("VELKAR_PROPERTY_SEED", 20261213);
  int completed = 0;
  for (unsigned long n = 0; n < cases; ++n) {
    const auto seed = static_cast<std::uint32_t>(firstSeed + n);
    const std::string listing = ListingMaker(seed).Make();
    // Level 3 with -r folds in the first stage and has no second.
    for (const auto& [level, relaxToReach] : {std::pair<std::uint8_t, bool>{1, false}, {3, false}, {3, true}}) {
      const Outcome streamed = RunBothStages(listing, level, relaxToReach, true);
      const Outcome filed = RunBothStages(listing, level, relaxToReach, false);
      const std::string where = "seed " + std::to_string(seed) + ", level " + std::to_string(level) +
                                (relaxToReach ? " -r" : "") + ":\n" + listing;
      ASSERT_EQ(streamed.completed, filed.completed) << where;
      ASSERT_EQ(streamed.failure, filed.failure) << where;
      ASSERT_EQ(streamed.source, filed.source) << where;
      ASSERT_EQ(streamed.listing, filed.listing) << where;
      completed += streamed.completed;
    }
  }
  // The listings must mostly make whole runs, or the comparison says little.
  EXPECT_GT(completed, static_cast<int>(cases) / 2);
}

}  // namespace
