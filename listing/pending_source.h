#pragma once
// A new source that a pass has worked out but not yet written. It is produced line by line on
// demand, so that the next pass can filter it on its way to the file and the file is written
// once per assembly.
#include <memory>

#include "listing/text_file.h"

struct Run;

class PendingSource {
 public:
  virtual ~PendingSource() = default;
  // Hands every line of the source to `out`, in order.
  virtual void Produce(const Run& run, LineSink& out) const = 0;
};

// Writes run.PendingSource to run.SourceFileName, whole or not at all, and lets it go. True
// when it was written or there was none; otherwise notes why.
bool WritePendingSource(Run& run);
