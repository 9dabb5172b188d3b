#pragma once
// Drops each bank select (MOVLB) that another one overrides before any instruction can use
// the bank it selects, in two sweeps over the source. The source is rewritten whole or not at
// all; inline assembler goes through untouched.
class Progress;
struct Run;
bool RemoveBankSelects(Run& run, Progress& progress);
