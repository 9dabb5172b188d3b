#include "listing/pending_source.h"

#include "listing/run.h"

bool WritePendingSource(Run& run) {
  if (!run.PendingSource) return true;
  TextFileWriter out;
  if (!out.Open(run.SourceFileName)) {
    run.Failure.Note(run.SourceFileName, "cannot write", out.ErrorNumber());
    return false;
  }
  run.PendingSource->Produce(run, out);
  if (!out.Commit()) {
    run.Failure.Note(run.SourceFileName, "cannot write", out.ErrorNumber());
    return false;
  }
  run.PendingSource.reset();
  return true;
}
