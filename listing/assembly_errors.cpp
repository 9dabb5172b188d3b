#include "listing/assembly_errors.h"

#include <string>

#include "listing/run.h"
#include "listing/scanner.h"
#include "listing/text_file.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view SkipBlanksIn(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

// True when `text` begins with `upperWord` in any letter case; the rest is left in `text`.
bool TakeWord(std::string_view& text, std::string_view upperWord) {
  if (text.size() < upperWord.size()) return false;
  for (std::size_t i = 0; i < upperWord.size(); ++i)
    if (UpperAscii(text[i]) != upperWord[i]) return false;
  text.remove_prefix(upperWord.size());
  return true;
}

// "Errors   :     2", as the assembler ends its listing.
bool IsErrorCountAboveZero(std::string_view line) {
  if (!TakeWord(line, "ERRORS")) return false;
  line = SkipBlanksIn(line);
  if (line.empty() || line.front() != ':') return false;
  line = SkipBlanksIn(line.substr(1));
  for (char c : line) {
    if (c < '0' || c > '9') break;
    if (c != '0') return true;
  }
  return false;
}

std::string_view TrimEnd(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

}  // namespace

bool RecordsAssemblyError(std::string_view line) {
  line = SkipBlanksIn(line);
  std::string_view word = line.substr(0, line.find_first_of(" \t"));
  return TakeWord(word, "ERROR[") || IsErrorCountAboveZero(line);
}

bool CheckAssemblyErrors(Run& run) {
  const std::string& listing = run.ListingFileName;
  try {
    ListingFileReader reader;
    if (!reader.Open(listing)) {
      run.Failure.Note(listing, "cannot open", reader.ErrorNumber());
      return false;
    }
    std::string line;
    bool more = true;
    while (more) {
      more = reader.ReadLine(line);
      if (RecordsAssemblyError(line)) {
        run.Failure.Note(listing, "the assembly failed: " + std::string(TrimEnd(line)));
        return false;
      }
    }
    if (reader.Failed()) {
      run.Failure.Note(listing, "cannot read", reader.ErrorNumber());
      return false;
    }
    return true;
  } catch (...) {
    run.Failure.NoteCurrentException(listing);
    return false;
  }
}
