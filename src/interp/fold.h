// Repeat stretches computed in closed form: a stretch whose passes step
// alike and whose body's effect composes (int variables moved by
// constants or multiplied by them, prints of values the stretch leaves
// alone or moves by sums) is not run pass by pass: its final values are
// computed at once and its output, marker lines included, is written in
// large blocks, or from the values printed with no statement run.
#pragma once
#include <cstdint>

#include "interp/statements.h"

// Folding is on unless the environment variable GLORP_NO_FOLD is set (to
// anything): the same run pass by pass, for comparing the two.
extern const bool fold_stretches;

// The "_Glorp_" record i has been reached by an untraced run, the stacks
// as they were before it. When its stretch folds, its effect is made, its
// output written and next set to the record that follows its "_Qo_"; true.
// False when the stretch is to run as usual: nothing has changed then.
// Output that cannot be written leaves console.output_failed set, for the
// caller to end the run.
bool Fold_stretch(uint32_t i, uint32_t& next);

// Whether the stretch of the "_Glorp_" record s is to be tried now: one
// refused is tried again only after as many arrivals as it has been
// refused (up to a million), counted down in its record, as reading a body
// that does not fold costs as much as running it.
inline bool Fold_due(Statement& s) {
  if (s.a == 0) return true;
  --s.a;
  return false;
}
