#pragma once
// The second stage's pass: writes the source again from the new listing, folding each skip on
// a STATUS bit that is followed by a near BRA into one conditional branch. The source is
// replaced whole or not at all; reading past the last listing line throws.
class Progress;
struct Run;
bool TightenConditions(Run& run, Progress& progress);
