// gpasm's files caught in memory files, reached through links in a temporary folder.
#include "tools/mpasmwin/gpasm_outputs.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr GpasmFile AllFiles[] = {GpasmFile::Hex, GpasmFile::Cod, GpasmFile::Listing, GpasmFile::ErrorFile};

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

GpasmOutputs::~GpasmOutputs() {
  for (GpasmFile file : AllFiles) {
    if (!folder_.empty()) ::unlink(LinkPath(file).c_str());
    if (memoryFiles_[Index(file)] >= 0) ::close(memoryFiles_[Index(file)]);
  }
  if (!folder_.empty()) ::rmdir(folder_.c_str());
  if (folderFd_ >= 0) ::close(folderFd_);
}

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

