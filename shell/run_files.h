#pragma once
// What a run holds of its program's files from its start until it is concluded: the lock on
// the listing, and the source and the listing as they stood before the run wrote anything, so
// that a run that fails changes neither. Start-up makes it and hands it down; the driver takes
// hold when a run starts. Letting go (the destructor) drops the start versions, then the lock.
#include <optional>
#include <string>

#include "platform/file_lock.h"
#include "platform/start_version.h"

class Progress;
struct Run;

class RunFiles {
 public:
  // Takes the listing's lock (waiting, and saying so, while another run holds it), removes
  // what a killed run left, and keeps the source and the listing as they stand. False, with
  // the failure noted in run.Failure, when they cannot be kept: nothing is written then.
  bool Hold(Run& run, Progress& progress);
  // After a failed run: the source and the listing go back to what they were at the start,
  // and the source as the run left it, where it differs, is kept as "<source>.failed"
  // (replacing an older one). Returns what became of the files, for the failure line; empty
  // when the run wrote neither (or no run took hold).
  std::string PutBack(const Run& run);

 private:
  std::optional<ListingLock> lock_;
  StartVersion source_;
  StartVersion listing_;
};
