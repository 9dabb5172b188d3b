#include "tools/mpasmwin/main_source_lines.h"

#include <optional>

#include "listing/compiler_markers.h"
#include "listing/include_directive.h"
#include "listing/scanner.h"
#include "tools/mpasmwin/include_files.h"
#include "tools/mpasmwin/listing_fields.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Whether a line of the file, or of a file it includes, is a placeholder of the compiler's,
// in any letter case. Includes are followed a few deep, which also ends a file including itself.
bool HoldsPlaceholder(const std::vector<std::string>& lines, const IncludedLinesOf& includedLines, int depth = 0) {
  constexpr int DeepestInclude = 8;
  for (const std::string& line : lines) {
    std::string_view text = line;
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    if (StartsWithUpperCased(text, ChosenFormPlaceholderStart) || StartsWithUpperCased(text, NamedFormPlaceholderStart))
      return true;
    if (depth >= DeepestInclude) continue;
    if (const std::optional<std::string> name = IncludedName(line)) {
      const std::vector<std::string>* inner = includedLines(*name);
      if (inner != nullptr && HoldsPlaceholder(*inner, includedLines, depth + 1)) return true;
    }
  }
  return false;
}

// A file being read while gpasm lists it.
struct Frame {
  const std::vector<std::string>* lines;  // nullptr: a file MpasmWin cannot read
  std::size_t next = 1;                   // the number of the line gpasm lists next
  // Whether its lines stay: the main file's, and those of a file included where they stay
  // that holds placeholders. The optimiser rewrites the placeholders it finds in the listing,
  // so such a file's lines take the place of its include directive in the new source.
  bool own = false;

  bool Readable() const { return lines != nullptr; }
  // Nothing of it listed so far: an include directive in a false IF branch, or one that gpasm
  // could not or did not follow, lists nothing.
  bool Unread() const { return Readable() && next == 1; }
  bool HasLine(const ListedSource& source) const {
    return Readable() && source.number >= 1 && source.number <= lines->size() &&
           SameSourceText(source.text, (*lines)[source.number - 1]);
  }
};

// Follows the files gpasm reads through the listing's numbered lines, the main file at the
// bottom of the stack and the innermost included file on top.
class FileStack {
 public:
  FileStack(const std::vector<std::string>& mainSource, const IncludedLinesOf& includedLines)
      : includedLines_(includedLines) {
    frames_.push_back({&mainSource, 1, true});
  }

  // Whether the listed line stays: a line of the main file (or of a file whose lines stay)
  // listed for the first time, or a line that no file holds where it stands (kept as gpasm
  // listed it). `fileLine` is set to the file's line when a file holds it.
  bool Keep(const ListedSource& source, const std::string*& fileLine) {
    fileLine = nullptr;
    if (source.expansion) return false;
    // The innermost file whose next line it is. gpasm lists a WHILE loop's lines once a pass:
    // a line already seen is a repeat, taken by the innermost file, or by a file around files
    // of which nothing has been listed.
    bool innerUnread = true;
    for (std::size_t k = frames_.size(); k-- > 0;) {
      Frame& frame = frames_[k];
      if (frame.HasLine(source) && (source.number == frame.next || (source.number < frame.next && innerUnread))) {
        frames_.resize(k + 1);  // the files inside it have ended
        return Take(source, fileLine);
      }
      innerUnread = innerUnread && frame.Unread();
    }
    // The line of a file MpasmWin cannot read goes with that file.
    return frames_.back().Readable();
  }

 private:
  bool Take(const ListedSource& source, const std::string*& fileLine) {
    Frame& frame = frames_.back();
    if (source.number != frame.next) return false;  // a repeat
    ++frame.next;
    const bool own = frame.own;
    fileLine = &(*frame.lines)[source.number - 1];
    if (frames_.size() > 1 && frame.next > frame.lines->size()) frames_.pop_back();  // its last line
    if (const std::optional<std::string> name = IncludedName(source.text)) {
      const std::vector<std::string>* lines = includedLines_(*name);
      const bool itsLinesStay = own && lines != nullptr && HoldsPlaceholder(*lines, includedLines_);
      frames_.push_back({lines, 1, itsLinesStay});
      if (itsLinesStay) return false;  // the file's lines stand in its place
    }
    return own;
  }

  std::vector<Frame> frames_;
  const IncludedLinesOf& includedLines_;
};

}  // namespace

bool SameSourceText(std::string_view listed, std::string_view fileLine) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (j < fileLine.size()) {
    if (!IsBlank(fileLine[j])) {
      if (i >= listed.size() || listed[i] != fileLine[j]) return false;
      ++i;
      ++j;
      continue;
    }
    std::size_t blanks = 0;
    std::size_t tabs = 0;
    for (; j < fileLine.size() && IsBlank(fileLine[j]); ++j) ++(fileLine[j] == '\t' ? tabs : blanks);
    std::size_t run = 0;
    for (; i < listed.size() && IsBlank(listed[i]); ++i) ++run;
    if (tabs == 0 ? run != blanks : run < blanks + tabs) return false;
  }
  return i == listed.size();
}

std::string WithQuotedBlanksOf(std::string_view fileLine, std::string_view listed) {
  if (fileLine.find('\t') == std::string_view::npos || !SameSourceText(listed, fileLine)) return std::string(listed);
  std::string out;
  out.reserve(listed.size());
  std::size_t i = 0;
  std::size_t j = 0;
  char quote = 0;  // the quote the text stands in, 0 outside quotes
  bool escaped = false;
  bool comment = false;
  while (j < fileLine.size()) {
    const char c = fileLine[j];
    if (!IsBlank(c)) {
      out += c;  // as listed: SameSourceText has compared them
      ++i;
      ++j;
      if (comment) continue;
      if (quote != 0) {
        if (escaped) escaped = false;
        else if (c == '\\') escaped = true;
        else if (c == quote) quote = 0;
      } else if (c == ';') {
        comment = true;
      } else if (c == '"' || c == '\'') {
        quote = c;
      }
      continue;
    }
    const std::size_t fileRun = j;
    while (j < fileLine.size() && IsBlank(fileLine[j])) ++j;
    const std::size_t listedRun = i;
    while (i < listed.size() && IsBlank(listed[i])) ++i;
    if (quote != 0) out += fileLine.substr(fileRun, j - fileRun);
    else out += listed.substr(listedRun, i - listedRun);
    escaped = false;
  }
  return out;
}

std::string KeepMainSourceLines(std::string_view listing, const std::vector<std::string>& mainSource,
                                const IncludedLinesOf& includedLines) {
  std::string out;
  out.reserve(listing.size());
  FileStack files(mainSource, includedLines);
  bool program = true;
  bool keepObjectCode = true;  // whether the last numbered line stayed
  for (const ListingLine& line : SplitListingLines(listing)) {
    program = program && !StartsSymbolTable(line.text);
    bool keep = true;
    ListedSource source;
    const std::string* fileLine = nullptr;
    if (program && ParseListedSource(line.text, source)) {
      keep = keepObjectCode = files.Keep(source, fileLine);
    } else if (program && IsFurtherObjectCode(line.text)) {
      keep = keepObjectCode;
    }
    if (!keep) continue;
    if (fileLine != nullptr) {
      out += line.text.substr(0, line.text.size() - source.text.size());
      out += WithQuotedBlanksOf(*fileLine, source.text);
    } else {
      out += line.text;
    }
    out += line.end;
  }
  return out;
}
