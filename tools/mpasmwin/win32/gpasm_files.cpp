// gpasm's files on Windows: written by gpasm.exe into a temporary folder beside the source,
// read back from there. Windows has no memory files to hand to another program by name.
#include <direct.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "tools/mpasmwin/gpasm_outputs.h"

namespace {

constexpr GpasmFile AllFiles[] = {GpasmFile::Hex, GpasmFile::Cod, GpasmFile::Listing, GpasmFile::ErrorFile};

}  // namespace

GpasmOutputs::~GpasmOutputs() {
  if (folder_.empty()) return;
  for (GpasmFile file : AllFiles) std::remove(LinkPath(file).c_str());
  // Our own handle on the folder keeps it from being removed.
  if (folderFd_ >= 0) ::_close(folderFd_);
  ::_rmdir(folder_.c_str());
}

int GpasmOutputs::Prepare(const std::string& source) {
  folderFd_ = CreateTempFolderBeside(source, folder_);
  return folderFd_ < 0 ? errno : 0;
}

GpasmOutput GpasmOutputs::Collect(GpasmFile file) const {
  GpasmOutput output;
  std::ifstream in(LinkPath(file), std::ios::binary);
  if (!in) {
    // gpasm removes the hex file of an assembly that failed.
    if (file == GpasmFile::Hex) output.fate = GpasmOutput::Fate::Removed;
    return output;
  }
  output.fate = GpasmOutput::Fate::Written;
  output.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return output;
}
