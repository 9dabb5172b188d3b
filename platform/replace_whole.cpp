#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/replace_file.h"

namespace {

int WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto n = ::write(fd, bytes.data() + done, static_cast<unsigned>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

int WriteTempBeside(const std::string& target, const std::string& bytes, std::string& temp) {
  const int fd = CreateTempBeside(target, temp);
  if (fd < 0) return -1;
  int error = TakePermissionsOf(fd, target);
  if (error == 0) error = WriteAll(fd, bytes);
  // On disk before a rename makes it the target, or a crash could leave a file complete by
  // name but empty in content.
  if (error == 0) error = SyncToDisk(fd);
  if (error == 0) return fd;
  ::close(fd);
  std::remove(temp.c_str());
  errno = error;
  return -1;
}

int ReplaceFile(const std::string& target, const std::string& bytes) {
  std::string temp;
  const int fd = WriteTempBeside(target, bytes, temp);
  if (fd < 0) return errno;
  int error = ::close(fd) == 0 ? 0 : errno;
  if (error == 0) error = ReplaceByRename(temp, target);
  if (error != 0) std::remove(temp.c_str());
  return error;
}
