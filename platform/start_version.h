#pragma once
// A file as it stood when a run started, kept beside it so that a run that fails can put it
// back byte for byte. Where the file system has hard links the kept version is a second name
// for the file itself: keeping it and putting it back (a rename) take no room, so a full disk
// stops neither. Elsewhere (Windows, a file system without links, a symbolic link) it is a
// copy. Either is a temporary file of the target (replace_file.h), locked while the run lives:
// what a killed run kept, the next run removes as a leftover.
#include <string>

class StartVersion {
 public:
  StartVersion() = default;
  StartVersion(const StartVersion&) = delete;
  StartVersion& operator=(const StartVersion&) = delete;
  ~StartVersion();  // lets go of the kept version, unless it was put back

  // Keeps `target` as it stands now. A target that is not there is kept as not there; a folder
  // is not kept (no run puts a file in a folder's place). 0, or the errno value of the failure.
  int Keep(const std::string& target);
  // Whether another file now stands in the target's place, or one where there was none. A copy
  // cannot tell a rewrite with the same bytes from no rewrite: it counts the bytes only.
  bool Replaced() const;
  // Keeps the file in the target's place under `name` (replacing a file of that name) where
  // its bytes are not the start version's: a second name or a copy; where neither can be made
  // (a full disk without links) the file itself is renamed, for PutBack to fill its place at
  // once. `kept` tells whether it was kept. 0, or the errno value of the failure.
  int KeepCurrentAs(const std::string& name, bool& kept);
  // Puts the start version in the target's place, or removes the file that was not there at
  // the start. 0 (also when nothing was replaced), or the errno value of the failure.
  int PutBack();

 private:
  enum class Kept { Nothing, Absent, SecondName, Copy };
  void Drop();
  void Release();

  Kept kept_ = Kept::Nothing;
  std::string target_;
  std::string temp_;  // the kept version's name
  int fd_ = -1;       // holds the kept version's lock
};
