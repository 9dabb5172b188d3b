#include "platform/named_output.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/replace_file.h"

namespace fs = std::filesystem;

NamedOutput ResolveNamedOutput(const std::string& named) {
  std::error_code error;
  fs::path path(named);
  // A chain of links ends at the file to write, there or not yet; a loop ends the search.
  for (int hops = 0; hops < 40 && fs::is_symlink(path, error); ++hops) {
    const fs::path target = fs::read_symlink(path, error);
    if (error) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  const fs::file_status status = fs::status(path, error);
  const bool special = !error && fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
  return {path.string(), special};
}

int WriteNamedOutput(const NamedOutput& output, const std::string& bytes) {
  if (!output.writtenInto) return ReplaceFile(output.path, bytes);
  std::FILE* file = std::fopen(output.path.c_str(), "wb");
  if (file == nullptr) return errno;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
  int error = written ? 0 : (errno != 0 ? errno : EIO);
  if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  return error;
}
