#include "tools/mpasmwin/include_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>

#include "listing/scanner.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool ReadGpasmLines(const std::string& path, std::vector<std::string>& lines) {
  if (!IsRegularFile(path)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // Read in blocks, not a character at a time: the main source may be megabytes.
  std::string text;
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) text.append(buffer, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) return false;
  lines.clear();
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t lf = text.find('\n', start);
    const std::size_t next = lf == std::string::npos ? text.size() : lf + 1;
    std::size_t end = lf == std::string::npos ? text.size() : lf;
    if (end > start && text[end - 1] == '\r') --end;
    lines.emplace_back(text, start, end - start);
    start = next;
  }
  return true;
}

std::string InstalledHeaderFolder(const std::string& gpasm) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::canonical(gpasm, error);
  if (error || program.parent_path().filename() != "bin") return std::string();
  const std::filesystem::path folder = program.parent_path().parent_path() / "share" / "gputils" / "header";
  return std::filesystem::is_directory(folder, error) ? folder.string() : std::string();
}

std::string DefaultHeaderFolder(std::string_view gpasmUsage) {
  constexpr std::string_view Lead = "Default header file path ";
  while (!gpasmUsage.empty()) {
    const std::size_t lf = gpasmUsage.find('\n');
    std::string_view line = gpasmUsage.substr(0, lf);
    gpasmUsage.remove_prefix(lf == std::string_view::npos ? gpasmUsage.size() : lf + 1);
    while (!line.empty() && (line.back() == '\r' || IsBlank(line.back()))) line.remove_suffix(1);
    if (line.substr(0, Lead.size()) == Lead) return std::string(line.substr(Lead.size()));
  }
  return std::string();
}

IncludedFiles::IncludedFiles(std::function<std::vector<std::string>()> searchFolders)
    : askFolders_(std::move(searchFolders)) {}

std::string IncludedFiles::Find(const std::string& name) {
  if (IsRegularFile(name)) return name;
  if (name.find('/') != std::string::npos) return std::string();
  if (!folders_) folders_ = askFolders_ ? askFolders_() : std::vector<std::string>();
  std::string lower = name;
  for (char& c : lower) c = LowerAscii(c);
  for (const std::string* form : {&name, static_cast<const std::string*>(&lower)}) {
    for (const std::string& folder : *folders_) {
      // gpasm joins folder and name with one '/', whatever the folder ends in.
      const std::string candidate = folder + "/" + *form;
      if (IsRegularFile(candidate)) return candidate;
    }
  }
  return std::string();
}

const std::vector<std::string>* IncludedFiles::Lines(const std::string& name) {
  auto [entry, added] = read_.try_emplace(name);
  if (added) {
    const std::string path = Find(name);
    std::vector<std::string> lines;
    if (!path.empty() && ReadGpasmLines(path, lines)) entry->second = std::move(lines);
  }
  return entry->second ? &*entry->second : nullptr;
}
