#pragma once
// The state of one optimiser run, created at start-up and handed to every step: the run
// settings, the listing as read at the start of each stage, and why the run failed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "listing/listing_pass.h"
#include "listing/pending_source.h"
#include "listing/program_lines.h"
#include "listing/run_failure.h"
#include "listing/symbol_table.h"

// What a run did, counted as the passes do their work, for the summary a completed run shows.
struct RunTally {
  // The placeholders as written, one count per form of passes/instruction_writer.h
  // (PlaceholderForm, in its order); empty until the call and jump shortening has run.
  std::vector<std::uint32_t> PlaceholdersByForm;
  // The bytes the placeholders would take beyond their one word each in their longest forms
  // (CALL, GOTO, skip + GOTO, the named instruction): what the program would grow by had every
  // placeholder been written out long.
  std::uint32_t LongFormGrowth = 0;
  std::uint32_t BankSelectsDropped = 0;
  std::uint32_t ConditionsFolded = 0;
  // The assemblies the run started (the compiler's own, before the run, not counted).
  std::uint32_t Assemblies = 0;
  // Program-memory bytes of the first listing and of the final one; -1 while not read.
  std::int64_t CodeBytesBefore = -1;
  std::int64_t CodeBytesAfter = -1;
};

struct Run {
  // Run settings, from the command line; SecondStage is set when a run starts.
  std::string ListingFileName;
  std::string SourceFileName;  // the listing's name with the extension ".S"
  std::string AssemblerDir;    // ends in a separator
  std::uint8_t OptimiseLevel = 1;
  bool SecondStage = false;  // level 3 and above: the conditions are tightened
  // -r: each placeholder starts in its shortest form and is lengthened only as far as its
  // final distance asks, instead of being chosen within margins of the listing's distances.
  bool RelaxToReach = false;
  // -r at level 3 and above: the STATUS test pairs are folded with the forms, by the final
  // addresses, and the second stage does not run.
  bool FoldsInFirstStage = false;

  // The listing of the current stage: its symbol table and its kept program lines (address
  // and source text, upper-cased but for quoted text, without trailing blanks).
  SymbolTable SymbolList;
  ProgramLines ListingLines;
  std::uint32_t LineCount = 0;
  // What the stage's one pass over the listing found, for the readers still to take it.
  ListingGathered Gathered;

  // The bytes the last rewriting pass added to the code (negative: removed), as it left them.
  std::int32_t AddressShift = 0;
  // What the call and jump shortening's reach check did: the steps by which it lengthened forms
  // whose labels would have been out of reach, and the rounds over the forms it took.
  std::uint32_t FormsLengthened = 0;
  std::uint32_t ReachRounds = 0;

  // Program-memory bytes the last listing read (by the listing pass or the tidy-up) shows.
  std::int64_t ListingCodeBytes = -1;
  RunTally Tally;

  // When set, the call and jump shortening hands its new source on (PendingSource) instead of
  // writing it, and the bank-select pass writes it once on its way through; whatever is still
  // pending is written before the assembly.
  bool HoldNewSource = false;
  std::unique_ptr<::PendingSource> PendingSource;

  RunFailure Failure;
};
