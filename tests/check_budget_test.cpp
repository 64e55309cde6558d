// The check's budget, as a caller that checks before every run sets it:
// past it the check gives up, quietly when asked, and says it did.
#include <gtest/gtest.h>

#include <string>

#include "check/check.h"
#include "interp/run_state.h"
#include "load/words.h"

namespace {

// A stretch nested twenty deep around a statement: 2^20 passes, more
// steps than small budgets allow.
std::string Deep_script() {
  std::string script = "_yan_ x = 0 ";
  for (int i = 0; i < 20; ++i) script += "_Glorp_ owo x ";
  script += "x + 1 ";
  for (int i = 0; i < 20; ++i) script += "_Qo_ ";
  return script + "owo y";
}

Check_result Checked(const std::string& script, const Check_budget& budget) {
  Reset_run_state();
  Split_words(script, file_words, word_dictionary);
  return Check_words_within(file_words, word_dictionary, 0, budget);
}

TEST(Check_budget, Spent_steps_end_the_walk_with_a_note_or_quietly) {
  struct Case {
    const char* name;
    Check_budget budget;
    bool complete;
    size_t findings;  // the note, or the error at the end
  } const cases[] = {
      {"glorp --check's", {}, true, 1},
      {"few steps", {.steps_per_word = 1, .steps_at_least = 10}, false, 1},
      {"few steps, quiet", {.steps_per_word = 1, .steps_at_least = 10, .quiet = true}, false, 0},
      {"too many words", {.most_words = 10}, false, 0},
  };
  for (const Case& c : cases) {
    const Check_result result = Checked(Deep_script(), c.budget);
    EXPECT_EQ(result.complete, c.complete) << c.name;
    ASSERT_EQ(result.findings.size(), c.findings) << c.name;
    if (c.findings == 1) {
      EXPECT_EQ(result.findings[0].kind, c.complete ? Finding_kind::error : Finding_kind::note) << c.name;
    }
  }
}

}  // namespace
