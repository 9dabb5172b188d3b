#pragma once
// The forms are chosen from distances in the first listing, where every placeholder is one
// word. The new source grows where placeholders become two or three words, and a branch
// chosen near its limit can then end up too far from its label for the PIC18 to reach it.
// This lengthens exactly those forms, before anything is written.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "passes/instruction_writer.h"
#include "passes/pic18.h"

// One placeholder of the listing and the form it is to be written as; or a skip on a STATUS
// bit and the BRA after it, as the program holds them (two words), that may be folded.
struct PlacedForm {
  std::int32_t address;  // listing address of the placeholder word; -1 when the listing gives none
  std::int32_t target;   // listing address of its label (looked at only when not fixed)
  PlaceholderForm form;
  bool fixed;  // named by the compiler, or long for want of a label: never changed
  // A STATUS test pair: folded into its conditional branch (or, for the digit carry, written
  // again in its canonical form) while that reaches the label, else left as written
  // (SkipAndBra, fixed).
  bool statusTestPair = false;
};

// Bytes `form` takes in place of what the listing holds for `placed`: a placeholder's word, or
// a STATUS test pair's two.
std::int32_t FormGrowth(const PlacedForm& placed, PlaceholderForm form);

// What the check did: the lengthenings it made (one a step to the next longer form, so a form
// may count twice), and the rounds it took to make them.
struct ReachCheckOutcome {
  std::size_t lengthened = 0;
  std::size_t rounds = 0;
};

// Final address of every instruction and label: its listing address plus the growth of the
// placeholders at lower listing addresses. Each form that would not reach its label under
// those addresses is replaced by its next longer form, and the check runs again until every
// form reaches; forms that reach are left alone. As forms only grow, and a form is lengthened
// only when it cannot reach even with the growth so far, the outcome is the shortest set of
// forms, each no shorter than it was handed over, in which every form reaches: the order of
// the checks does not change it.
//
// A folded STATUS test pair takes one word less than the listing holds: growth below zero,
// which only brings forms closer to their labels. Unfolding it is its one lengthening.
//
// A round checks, in listing-address order, the forms that growth may have pushed out of
// reach since they were last checked (in the first round: all of them); a form is lengthened
// as often as it takes to reach at once, and the growth counts for the forms checked after it.
// The next round checks again only the forms between which and whose label a form grew.
ReachCheckOutcome LengthenFormsOutOfReach(std::vector<PlacedForm>& forms);
