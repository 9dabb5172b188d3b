#include "shell/run_files.h"

#include <cstring>
#include <filesystem>

#include "listing/progress.h"
#include "listing/run.h"
#include "platform/replace_file.h"

namespace {

// Shown while another run on the same listing holds it.
constexpr const char* WaitingForListing = "Waiting for another run on this listing...";

// The files are named without their folder, the listing's: the line names it already.
std::string NameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// "prog.S and prog.LST are as they were", or which of them could not be put back and why.
std::string PutBackText(const std::string& source, int sourceError, const std::string& listing, int listingError) {
  if (sourceError == 0 && listingError == 0) return source + " and " + listing + " are as they were";
  const auto one = [](const std::string& file, int error) {
    return error == 0 ? file + " is as it was" : file + " could not be put back: " + std::strerror(error);
  };
  return one(source, sourceError) + ", " + one(listing, listingError);
}

}  // namespace

bool RunFiles::Hold(Run& run, Progress& progress) {
  lock_.emplace(run.ListingFileName);
  if (lock_->TryLock() == ListingLock::Outcome::Busy) {
    progress.SetMessage(WaitingForListing);
    progress.ProcessMessages();
    lock_->Lock();
  }
  // Holding the lock, no other run on this listing is writing: what a run killed part way
  // left beside the source and the listing can go. Before the start versions are kept: the
  // lock on a kept version holds every name of its file, a killed run's second names too.
  RemoveLeftoverTemps(run.SourceFileName);
  RemoveLeftoverTemps(run.ListingFileName);
  const auto keep = [&run](StartVersion& version, const std::string& file) {
    const int error = version.Keep(file);
    if (error != 0) run.Failure.Note(file, "cannot keep a copy to put back should the run fail", error);
    return error == 0;
  };
  return keep(source_, run.SourceFileName) && keep(listing_, run.ListingFileName);
}

std::string RunFiles::PutBack(const Run& run) {
  if (!source_.Replaced() && !listing_.Replaced()) return std::string();
  // The source as the run left it is kept before the start version takes its place: the
  // assembler's line numbers in what it said are lines of that file.
  const std::string failedSource = run.SourceFileName + ".failed";
  bool kept = false;
  const int keepError = source_.KeepCurrentAs(failedSource, kept);
  const int sourceError = source_.PutBack();
  const int listingError = listing_.PutBack();
  std::string text = PutBackText(NameOf(run.SourceFileName), sourceError, NameOf(run.ListingFileName), listingError);
  const std::string theSource = ", the source the run wrote ";
  if (kept) {
    text += theSource + "is kept as " + NameOf(failedSource);
  } else if (keepError != 0) {
    text += theSource + "could not be kept as " + NameOf(failedSource) + ": " + std::strerror(keepError);
  }
  return text;
}
