#pragma once
// Writes the new source from the listing's lines: each placeholder becomes the shortest call,
// jump or branch that reaches its label (or the instruction its marker names), inline
// assembler goes through as it stands, and the file ends with "    END". The source is
// replaced whole or not at all.
class Progress;
struct Run;
bool ShortenCallsAndJumps(Run& run, Progress& progress);
