#include <vector>

#include "platform/vcl.h"

#include <windows.h>

std::string TApplication::ExeName() const {
  std::vector<char> path(MAX_PATH);
  while (true) {
    const DWORD n = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return std::string();
    if (n < path.size()) return std::string(path.data(), n);
    path.resize(path.size() * 2);  // the name was cut short
  }
}
