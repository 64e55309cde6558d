// The shapes of the statements: which words form the statement that
// starts at a position, and where the next statement starts. The one place
// that knows them: the statement loop, the check and the error note all
// ask here.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "base/word.h"
#include "interp/dictionary.h"

enum class Statement_kind : uint8_t {
  declaration,   // "_yan_", "_shyan_" or "_cheh_" with "=" two words on
  print,         // "owo"
  read,          // "uwu"
  repeat_start,  // "_Glorp_"
  repeat_end,    // "_Qo_"
  wow,           // "_wow_"
  operation,     // "+", "-", "*" or "/"
  none,          // no statement starts at the word: it is passed over
};

// The forms a read takes: they differ in the words it consumes.
enum class Read_form : uint8_t {
  pause,   // the word after "uwu" names no variable: a line is read and dropped
  raw,     // a variable and no parenthesised word after it: the line as text
  prompt,  // a variable and a parenthesised prompt word
};

struct Statement_shape {
  Statement_kind kind = Statement_kind::none;
  Read_form read = Read_form::pause;  // for a read
  bool complete = true;               // every word it needs is there
  uint8_t word_count = 0;             // of words below
  // Positions of its words as they are written: an operation's left word
  // first, then the operator and its right word. Words past the last one
  // are left out.
  std::array<size_t, 4> words{};
  size_t position = 0;  // of the word that starts it (an operation's operator)
  size_t end = 0;       // the position after the words it consumes
};

// Whether the word at p starts a statement, whatever is declared: every
// keyword and operator does but "=", a declaration keyword only with "="
// two words on.
inline bool Starts_statement(const Word_list& words, size_t p) {
  const Word_kind kind = Kind_of(words[p]);
  switch (kind) {
    case Word_kind::yan:
    case Word_kind::shyan:
    case Word_kind::cheh: return p + 2 < words.size() && Kind_of(words[p + 2]) == Word_kind::equals;
    case Word_kind::owo:
    case Word_kind::uwu:
    case Word_kind::glorp:
    case Word_kind::qo:
    case Word_kind::wow:
    case Word_kind::plus:
    case Word_kind::minus:
    case Word_kind::times:
    case Word_kind::divide: return true;
    case Word_kind::equals:
    case Word_kind::other: return false;
  }
  return false;
}

// The first position from p on whose word starts a statement, or the
// number of words: the words between are passed over.
inline size_t Next_statement_start(const Word_list& words, size_t p) {
  const size_t count = words.size();
  while (p < count && (Is_other_word(words[p]) || !Starts_statement(words, p))) ++p;
  return p;
}

// The statement that starts at p (Starts_statement holds there), with the
// words that name variables at this moment told by is_variable(word id).
template <typename Is_variable>
Statement_shape Shape_at(const Word_list& words, const Word_dictionary& dictionary, size_t p,
                         Is_variable&& is_variable) {
  const size_t count = words.size();
  Statement_shape s;
  s.position = p;
  const auto Add = [&](size_t i) {
    if (i < count) s.words[s.word_count++] = i;
    else s.complete = false;
  };
  switch (Kind_of(words[p])) {
    case Word_kind::yan:
    case Word_kind::shyan:
    case Word_kind::cheh:
      s.kind = Statement_kind::declaration;
      for (size_t i = p; i < p + 4; ++i) Add(i);
      s.end = p + 4;
      break;
    case Word_kind::owo:
      s.kind = Statement_kind::print;
      Add(p);
      Add(p + 1);
      s.end = p + 2;
      break;
    case Word_kind::uwu:
      s.kind = Statement_kind::read;
      Add(p);
      if (p + 1 < count && is_variable(words[p + 1].id)) {
        Add(p + 1);
        if (p + 2 < count && Is_parenthesised(dictionary.infos[words[p + 2].id])) {
          s.read = Read_form::prompt;
          Add(p + 2);
          s.end = p + 3;
        } else {
          s.read = Read_form::raw;
          s.end = p + 2;
        }
      } else {
        s.read = Read_form::pause;  // the word after it is the next one run
        s.end = p + 1;
      }
      break;
    case Word_kind::glorp:
    case Word_kind::qo:
    case Word_kind::wow:
      // Statements of one word.
      s.kind = Kind_of(words[p]) == Word_kind::glorp ? Statement_kind::repeat_start
               : Kind_of(words[p]) == Word_kind::qo  ? Statement_kind::repeat_end
                                                     : Statement_kind::wow;
      Add(p);
      s.end = p + 1;
      break;
    case Word_kind::plus:
    case Word_kind::minus:
    case Word_kind::times:
    case Word_kind::divide:
      // The left word of an operator that comes first is the last word.
      s.kind = Statement_kind::operation;
      Add(p == 0 ? count - 1 : p - 1);
      Add(p);
      Add(p + 1);
      s.end = p + 2;
      break;
    case Word_kind::equals:
    case Word_kind::other:
      // No statement starts here: the word alone, passed over.
      Add(p);
      s.end = p + 1;
      break;
  }
  return s;
}

// The operand words of an operation.
inline size_t Left_word_of(const Statement_shape& s) { return s.words[0]; }
inline size_t Right_word_of(const Statement_shape& s) { return s.position + 1; }
