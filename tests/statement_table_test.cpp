// The statement shapes and the records decoded from them: which words a
// statement takes, where the next one starts, which handler a record gets,
// and how records that rest on a word naming no variable change once a
// later declaration makes it one.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "interp/run_state.h"
#include "interp/statement_shape.h"
#include "interp/statements.h"
#include "load/words.h"

namespace {

// The run state of a script's words, with an empty store and table.
struct Loaded {
  explicit Loaded(const std::string& text) : script(text) {
    Reset_run_state();
    Split_words(script, file_words, word_dictionary);
    Clear_memory(word_dictionary.infos.size());
    Clear_statements(statements, file_words.size());
  }
  ~Loaded() { Reset_run_state(); }
  std::string script;
};

uint32_t Id_of(const std::string& word) { return Find_word(word_dictionary, word); }

struct Shape_case {
  const char* name;
  std::string script;
  std::set<std::string> variables;  // the words that name variables
  size_t position;
  Statement_kind kind;
  std::vector<size_t> words;  // as written
  size_t end;
  bool complete = true;
  Read_form read = Read_form::pause;
};

void PrintTo(const Shape_case& c, std::ostream* os) { *os << c.name; }

class Shapes : public testing::TestWithParam<Shape_case> {};

TEST_P(Shapes, Take_their_words) {
  const Shape_case& c = GetParam();
  const Loaded loaded(c.script);
  std::set<uint32_t> ids;
  for (const std::string& name : c.variables) ids.insert(Id_of(name));
  const Statement_shape s =
      Shape_at(file_words, word_dictionary, c.position, [&](uint32_t id) { return ids.count(id) != 0; });
  EXPECT_EQ(s.kind, c.kind);
  EXPECT_EQ(std::vector<size_t>(s.words.begin(), s.words.begin() + s.word_count), c.words);
  EXPECT_EQ(s.end, c.end);
  EXPECT_EQ(s.complete, c.complete);
  if (c.kind == Statement_kind::read) {
    EXPECT_EQ(s.read, c.read);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Shapes,
    testing::Values(
        Shape_case{"declaration", "_yan_ x = 5 owo x", {}, 0, Statement_kind::declaration, {0, 1, 2, 3}, 4},
        // The value word is taken, whatever it is.
        Shape_case{"declaration_of_a_marker", "_shyan_ s = _Qo_", {}, 0, Statement_kind::declaration, {0, 1, 2, 3}, 4},
        Shape_case{"declaration_without_value", "_cheh_ a =", {}, 0, Statement_kind::declaration, {0, 1, 2}, 4, false},
        Shape_case{"print", "owo (hi)", {}, 0, Statement_kind::print, {0, 1}, 2},
        Shape_case{"print_last", "x owo", {}, 1, Statement_kind::print, {1}, 3, false},
        // A read before a word that names nothing is a pause: the word is run next.
        Shape_case{"read_pause", "uwu x (P:)", {}, 0, Statement_kind::read, {0}, 1, true, Read_form::pause},
        Shape_case{"read_raw", "uwu x owo", {"x"}, 0, Statement_kind::read, {0, 1}, 2, true, Read_form::raw},
        Shape_case{"read_prompt", "uwu x (P:)", {"x"}, 0, Statement_kind::read, {0, 1, 2}, 3, true, Read_form::prompt},
        Shape_case{"read_last", "uwu", {}, 0, Statement_kind::read, {0}, 1, true, Read_form::pause},
        Shape_case{"repeat_start", "_Glorp_ x", {}, 0, Statement_kind::repeat_start, {0}, 1},
        Shape_case{"repeat_end", "x _Qo_", {}, 1, Statement_kind::repeat_end, {1}, 2},
        Shape_case{"wow", "_wow_ x", {}, 0, Statement_kind::wow, {0}, 1},
        // The left word is written first; an operator that comes first takes
        // the last word.
        Shape_case{"operation", "x + 1", {"x"}, 1, Statement_kind::operation, {0, 1, 2}, 3},
        Shape_case{"operation_first", "- a b", {}, 0, Statement_kind::operation, {2, 0, 1}, 2},
        Shape_case{"operation_last", "x *", {}, 1, Statement_kind::operation, {0, 1}, 3, false}),
    [](const testing::TestParamInfo<Shape_case>& info) { return std::string(info.param.name); });

// Words that start no statement are passed over in one step: names,
// numbers, "=", parenthesised words, and a declaration keyword without
// "=" two words on.
TEST(Next_statement_start, Passes_over_words_that_start_none) {
  const Loaded loaded("x 5 = (t) _yan_ y 5 _shyan_ z = w owo z");
  EXPECT_EQ(Next_statement_start(file_words, 0), 7u);  // the _shyan_ with "=" two on
  EXPECT_EQ(Next_statement_start(file_words, 7), 7u);
  EXPECT_EQ(Next_statement_start(file_words, 8), 11u);
  EXPECT_EQ(Next_statement_start(file_words, 12), file_words.size());
}

struct Handler_case {
  const char* name;
  std::string script;  // declarations first, run as statements
  size_t position;     // of the statement decoded after them
  Handler handler;
};

void PrintTo(const Handler_case& c, std::ostream* os) { *os << c.name; }

class Handlers : public testing::TestWithParam<Handler_case> {};

// Declares what the script's leading declarations declare.
void Declare_leading(size_t up_to) {
  for (size_t p = 0; p + 3 < up_to; p += 4) {
    const Word_kind kind = Kind_of(file_words[p]);
    const Type_name type = kind == Word_kind::yan     ? Type_name::int_type
                           : kind == Word_kind::shyan ? Type_name::str_type
                                                      : Type_name::arr_type;
    Declare(file_words[p + 1].id, type, Word_value(file_words[p + 3].id));
  }
}

TEST_P(Handlers, Follow_the_operand_forms) {
  const Handler_case& c = GetParam();
  const Loaded loaded(c.script);
  Declare_leading(c.position);
  const uint32_t i = Record_from(c.position);
  Decode(i);
  EXPECT_EQ(statements.records[i].position, c.position);
  EXPECT_EQ(statements.records[i].handler, c.handler);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Handlers,
    testing::Values(Handler_case{"int_and_count", "_yan_ x = 0 x + 1", 5, Handler::add_count},
                    Handler_case{"int_and_text_length", "_yan_ x = 0 x - abc", 5, Handler::subtract_length},
                    Handler_case{"text_appended", "_shyan_ s = a s + bc", 5, Handler::append_word},
                    Handler_case{"two_variables", "_yan_ x = 0 _yan_ k = 5 x * k", 9, Handler::multiply_variable},
                    Handler_case{"quotient_by_count", "_yan_ x = 7 x / 2", 5, Handler::divide_count},
                    // Beyond 32 bits, a quotient by a text's length, no variable on
                    // the left: the general operation.
                    Handler_case{"long_count", "_yan_ x = 0 x + 4294967296", 5, Handler::operation},
                    Handler_case{"quotient_by_text", "_yan_ x = 7 x / ab", 5, Handler::operation},
                    Handler_case{"left_no_variable", "y + 1", 1, Handler::operation},
                    Handler_case{"print_text", "owo (x)", 0, Handler::print_text},
                    Handler_case{"print_variable", "_yan_ x = 0 owo x", 4, Handler::print_variable},
                    Handler_case{"print_nothing", "owo x", 0, Handler::print_none},
                    Handler_case{"declaration_cut_short", "_yan_ x =", 0, Handler::missing_operand},
                    Handler_case{"operator_last", "_yan_ x = 0 x +", 5, Handler::missing_operand}),
    [](const testing::TestParamInfo<Handler_case>& info) { return std::string(info.param.name); });

// A record that rests on a word naming no variable carries the count of
// names declared when it was made; once a new name is declared it no
// longer matches, and decoding it again sees the variable.
TEST(Records, Are_decoded_again_once_a_word_becomes_a_variable) {
  const Loaded loaded("_yan_ x = 0 x + 5 uwu y (P:) owo y");
  Declare_leading(4);
  const uint32_t add = Record_from(5), read = Record_from(7), print = Record_from(10);
  Decode(add);
  Decode(read);
  Decode(print);
  EXPECT_EQ(statements.records[add].handler, Handler::add_count);
  EXPECT_EQ(statements.records[read].handler, Handler::read_pause);
  EXPECT_EQ(statements.records[print].handler, Handler::print_none);
  // A pause goes on with the word after "uwu", passing over y and (P:).
  EXPECT_EQ(statements.records[statements.records[read].next].position, 10u);

  const uint32_t epoch = names_epoch;
  Declare(Id_of("5"), Type_name::int_type, Word_value(Id_of("0")));
  Declare(Id_of("y"), Type_name::str_type, Word_value(Id_of("0")));
  EXPECT_NE(statements.records[add].epoch, names_epoch);
  EXPECT_EQ(names_epoch, epoch + 2);

  Decode(add);
  Decode(read);
  Decode(print);
  EXPECT_EQ(statements.records[add].handler, Handler::add_variable);
  EXPECT_EQ(statements.records[read].handler, Handler::read_prompt);
  EXPECT_EQ(statements.records[print].handler, Handler::print_variable);
  // The prompted read takes y and (P:): the same next record.
  EXPECT_EQ(statements.records[statements.records[read].next].position, 10u);
  // Declaring a name again declares no new one.
  Declare(Id_of("y"), Type_name::int_type, Word_value(Id_of("0")));
  EXPECT_EQ(names_epoch, epoch + 2);
}

// One record a position: the record reached again is the same one.
TEST(Records, Are_made_once_a_position) {
  const Loaded loaded("a b _Glorp_ c owo (x) _Qo_");
  const uint32_t first = Record_from(0);
  EXPECT_EQ(statements.records[first].position, 2u);
  EXPECT_EQ(Record_from(1), first);
  EXPECT_EQ(Record_from(2), first);
  EXPECT_EQ(Record_from(file_words.size()), 0u);  // the end
  Decode(first);
  EXPECT_EQ(statements.records[statements.records[first].next].position, 4u);
}

}  // namespace
