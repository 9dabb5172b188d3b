#include "shorten/program_memory.h"

#include <cstdlib>
#include <string>

namespace {

long Field(std::string_view record, std::size_t at, std::size_t digits) {
  return std::strtol(std::string(record.substr(at, digits)).c_str(), nullptr, 16);
}

}  // namespace

std::int64_t ProgramMemoryBytes(std::string_view hexText) {
  std::int64_t bytes = 0;
  std::int64_t upper = 0;
  while (!hexText.empty()) {
    const std::size_t lf = hexText.find('\n');
    const std::string_view record = hexText.substr(0, lf);
    hexText.remove_prefix(lf == std::string_view::npos ? hexText.size() : lf + 1);
    if (record.size() < 11 || record[0] != ':') continue;
    const long count = Field(record, 1, 2);
    const long type = Field(record, 7, 2);
    if (type == 4) upper = Field(record, 9, 4) << 16;
    if (type == 0 && upper + Field(record, 3, 4) < ProgramMemoryEnd) bytes += count;
  }
  return bytes;
}
