#include "tools/mpasmwin/gpasm_outputs.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace {

constexpr GpasmFile AllFiles[] = {GpasmFile::Hex, GpasmFile::Cod, GpasmFile::Listing, GpasmFile::ErrorFile};

// The cod file is a chain of 512-byte blocks. Each directory block holds the file's own
// name as a length byte and up to 64 characters, and the number of the next directory
// block (0 for none), low byte first.
constexpr std::size_t CodBlockSize = 512;
constexpr std::size_t CodNameOffset = 256;
constexpr std::size_t CodNameLength = 64;
constexpr std::size_t CodNextDirectoryOffset = 441;

int Index(GpasmFile file) { return static_cast<int>(file); }

std::string ReadAll(int fd, std::size_t size) {
  std::string bytes(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, bytes.data() + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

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

GpasmOutputs::~GpasmOutputs() {
  for (GpasmFile file : AllFiles) {
    if (!folder_.empty()) ::unlink(LinkPath(file).c_str());
    if (memoryFiles_[Index(file)] >= 0) ::close(memoryFiles_[Index(file)]);
  }
  if (!folder_.empty()) ::rmdir(folder_.c_str());
  if (folderFd_ >= 0) ::close(folderFd_);
}

std::string GpasmOutputs::LinkPath(GpasmFile file) const { return folder_ + "/out" + GpasmExtension(file); }

std::string GpasmOutputs::OutputArgument() const { return LinkPath(GpasmFile::Hex); }

int GpasmOutputs::Prepare(const std::string& source) {
  folderFd_ = CreateTempFolderBeside(source, folder_);
  if (folderFd_ < 0) return errno;
  const std::string ownFiles = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (GpasmFile file : AllFiles) {
    const int fd = ::memfd_create(GpasmExtension(file), MFD_CLOEXEC);
    if (fd < 0) return errno;
    memoryFiles_[Index(file)] = fd;
    // gpasm opens each file it writes with O_TRUNC, which stamps the time: a memory file
    // still dated 1970 is one gpasm never opened.
    const timespec epoch[2] = {{0, 0}, {0, 0}};
    if (::futimens(fd, epoch) != 0) return errno;
    if (::symlink((ownFiles + std::to_string(fd)).c_str(), LinkPath(file).c_str()) != 0) return errno;
  }
  return 0;
}

GpasmOutput GpasmOutputs::Collect(GpasmFile file) const {
  GpasmOutput output;
  struct stat link;
  // gpasm removes the files of an assembly that failed (the hex file) by their names.
  if (::lstat(LinkPath(file).c_str(), &link) != 0) {
    output.fate = GpasmOutput::Fate::Removed;
    return output;
  }
  struct stat info;
  const int fd = memoryFiles_[Index(file)];
  if (fd < 0 || ::fstat(fd, &info) != 0 || (info.st_mtim.tv_sec == 0 && info.st_mtim.tv_nsec == 0)) return output;
  output.fate = GpasmOutput::Fate::Written;
  output.bytes = ReadAll(fd, static_cast<std::size_t>(info.st_size));
  return output;
}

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
