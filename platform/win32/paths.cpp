#include "platform/paths.h"

char PathSeparator() { return '\\'; }

// Windows takes either slash; GetModuleFileNameA gives backslashes.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
