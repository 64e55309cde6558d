// Each finding of the check carries its code, set where it is made, and
// the word it proposes as the script spells it: what an editor's quick
// fix writes, whatever the message shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/check.h"
#include "interp/run_state.h"
#include "load/words.h"

namespace {

struct Coded {
  Finding_code code;
  std::string suggestion;
  bool operator==(const Coded&) const = default;
};

void PrintTo(const Coded& c, std::ostream* os) { *os << static_cast<int>(c.code) << " " << c.suggestion; }

std::vector<Coded> Codes_of(const std::string& script) {
  Reset_run_state();
  Split_words(script, file_words, word_dictionary);
  std::vector<Coded> codes;
  for (const Finding& finding : Check_words(file_words, word_dictionary))
    codes.push_back({finding.code, finding.suggestion});
  return codes;
}

TEST(Check_codes, Each_finding_has_its_code_and_its_word) {
  using enum Finding_code;
  const struct {
    std::string script;
    std::vector<Coded> codes;
  } cases[] = {
      {"_yan_ count = 0 owo cuont", {{run_ends, "count"}}},
      {"_yan_ n = 1 m + 1", {{run_ends, "n"}}},
      {"_yan_ a\x7fz = 1 owo a\x7fy", {{run_ends, "a\x7fz"}}},  // not as shown: a\x7fz
      {"owo x", {{run_ends, ""}}},
      {"Owo (a)", {{keyword_case, "owo"}}},
      {"owu (a) _Gorp_", {{near_keyword, "owo"}, {near_keyword, "_Glorp_"}}},
      {"\xEF\xBB\xBFowo (a)", {{byte_order_mark, ""}}},
      {"_yan_ x 5", {{no_declaration, ""}}},
      {"x+1", {{operator_in_word, ""}}},
      {"_yan_ x = 1 x + y _yan_ y = 2", {{declared_later, ""}}},
      {"_yan_ x = 1 x * 1.5", {{decimal_text, ""}}},
      {"_wow_ a b", {{run_ends, ""}, {never_runs, ""}}},
      {"_Glorp_ owo (a)", {{unclosed_repeat, ""}}},
      {"_yan_ y = 1 uwu y y / 0", {{line_not_integer, ""}, {run_ends, ""}}},
      {"_yan_ x = 1 uwu x (N:) x * x _wow_", {{read_too_large, ""}, {run_ends, ""}}},
      {"_yan_ n = 1 uwu n (N:) _yan_ x = 5 x / n owo x", {{read_divisor_zero, ""}}},
      {"_shyan_ s = a uwu s s / 3 owo s", {{read_text_too_short, ""}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Codes_of(c.script), c.codes) << c.script;
}

// An error is about the operand it names, else about its statement's
// word: never about a word that merely spells the same.
TEST(Check_codes, An_error_is_at_the_word_it_is_about) {
  const struct {
    std::string script;
    size_t index, at_fault;
  } cases[] = {
      {"_yan_ count = 0 owo cuont", 4, 5},
      {"_yan_ n = 1 m + 1", 5, 4},
      {"_yan_ n = 1 + + 1", 4, 3},  // the left word `1` is no variable
      {"_wow_ _wow_", 0, 0},
      {"_shyan_ s = a s / /", 5, 5},  // the right word spells the operator
      {"_yan_ x = 1 x / 0", 5, 5},
  };
  for (const auto& c : cases) {
    Reset_run_state();
    Split_words(c.script, file_words, word_dictionary);
    const std::vector<Finding> findings = Check_words(file_words, word_dictionary);
    ASSERT_FALSE(findings.empty()) << c.script;
    EXPECT_EQ(findings[0].kind, Finding_kind::error) << c.script;
    EXPECT_EQ(findings[0].index, c.index) << c.script;
    EXPECT_EQ(findings[0].at_fault, c.at_fault) << c.script;
  }
}

}  // namespace
