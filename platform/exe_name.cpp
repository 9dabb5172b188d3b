#include <unistd.h>

#include <climits>
#include <vector>

#include "platform/vcl.h"

std::string TApplication::ExeName() const {
  std::vector<char> path(PATH_MAX + 1);
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), PATH_MAX);
  if (n <= 0) return std::string();
  return std::string(path.data(), static_cast<std::size_t>(n));
}
