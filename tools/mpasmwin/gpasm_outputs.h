#pragma once
// gpasm's output files (hex, cod, listing, error file), caught in memory and put in place by
// MpasmWin, each whole or not at all.
//
// gpasm goes on when a write fails: on a full disk it exits 0 and leaves the listing and
// the hex file cut short, or empty, under their real names. So gpasm writes into memory
// files instead, through links in a temporary folder beside the source, and MpasmWin writes
// each file itself, beside its target first, renaming it into place only when all of it is
// on disk. A kill part way leaves every file either as it was or complete.
#include <string>

#include "platform/replace_file.h"

enum class GpasmFile { Hex, Cod, Listing, ErrorFile };

struct GpasmOutput {
  enum class Fate { Untouched, Written, Removed };
  Fate fate = Fate::Untouched;
  std::string bytes;  // Written: what gpasm wrote
};

class GpasmOutputs {
 public:
  GpasmOutputs() = default;
  GpasmOutputs(const GpasmOutputs&) = delete;
  GpasmOutputs& operator=(const GpasmOutputs&) = delete;
  ~GpasmOutputs();

  // Makes the memory files and their links beside `source`; errno when it cannot.
  int Prepare(const std::string& source);
  // gpasm's -o argument, from which it names all four files.
  std::string OutputArgument() const;
  // After gpasm has ended: whether it wrote the file, removed it, or left it alone.
  GpasmOutput Collect(GpasmFile file) const;

 private:
  std::string LinkPath(GpasmFile file) const;
  std::string folder_;
  int folderFd_ = -1;
  int memoryFiles_[4] = {-1, -1, -1, -1};
};

// The extension gpasm gives each file.
const char* GpasmExtension(GpasmFile file);

// The cod file names itself in every directory block; gpasm wrote the temporary name there.
// Puts `codPath`, the name gpasm is given for the real file, in its place.
void NameCodFile(std::string& cod, const std::string& codPath);
