#include "tools/mpasmwin/gpasm_outputs.h"

#include <algorithm>
#include <cstdint>

namespace {

// The cod file is a chain of 512-byte blocks. Each directory block holds the file's own
// name as a length byte and up to 64 characters, and the number of the next directory
// block (0 for none), low byte first.
constexpr std::size_t CodBlockSize = 512;
constexpr std::size_t CodNameOffset = 256;
constexpr std::size_t CodNameLength = 64;
constexpr std::size_t CodNextDirectoryOffset = 441;

}  // namespace

const char* GpasmExtension(GpasmFile file) {
  switch (file) {
    case GpasmFile::Hex: return ".hex";
    case GpasmFile::Cod: return ".cod";
    case GpasmFile::Listing: return ".lst";
    case GpasmFile::ErrorFile: return ".err";
  }
  return "";
}

std::string GpasmOutputs::LinkPath(GpasmFile file) const { return folder_ + "/out" + GpasmExtension(file); }

std::string GpasmOutputs::OutputArgument() const { return LinkPath(GpasmFile::Hex); }

void NameCodFile(std::string& cod, const std::string& codPath) {
  const std::size_t length = std::min(codPath.size(), CodNameLength);
  std::size_t block = 0;
  // Each block at most once, however its numbers chain.
  for (std::size_t seen = 0; seen * CodBlockSize < cod.size(); ++seen) {
    const std::size_t start = block * CodBlockSize;
    if (start + CodBlockSize > cod.size()) break;
    cod[start + CodNameOffset] = static_cast<char>(length);
    std::fill_n(cod.begin() + static_cast<std::ptrdiff_t>(start + CodNameOffset + 1), CodNameLength, '\0');
    std::copy_n(codPath.begin(), length, cod.begin() + static_cast<std::ptrdiff_t>(start + CodNameOffset + 1));
    const auto byteAt = [&cod, start](std::size_t offset) {
      return static_cast<std::size_t>(static_cast<std::uint8_t>(cod[start + offset]));
    };
    block = byteAt(CodNextDirectoryOffset) | byteAt(CodNextDirectoryOffset + 1) << 8;
    if (block == 0) break;
  }
}
