// The statement table: each statement the run reaches, decoded once into
// a record of what it does, where its operands are and which statement
// comes next, so that the statement loop steps from record to record.
#pragma once
#include <cstdint>

#include "arith/value.h"
#include "base/budget.h"

// What a record does; the statement loop has one entry for each.
enum class Handler : uint8_t {
  undecoded,  // reached, not decoded yet
  end,        // past the last word
  declare,
  print_text,      // a parenthesised word
  print_variable,
  print_none,      // "owo" before a word that names nothing, or last
  read_pause,      // "uwu" before a word that names no variable
  read_raw,
  read_prompt,
  repeat_start,
  repeat_end,
  wow,
  missing_operand,  // an operator as the last word
  // An operation whose left word names a variable, by the form of its
  // right word: a word that names no variable and counts as a small
  // integer (its value, or its length for a text), or a variable.
  add_count,
  subtract_count,
  multiply_count,
  append_word,  // "+" and a text word: a length for an int, appended for a str
  add_variable,
  subtract_variable,
  multiply_variable,
  operation,  // every other operation
};

// One decoded statement, 24 bytes.
struct Statement {
  Handler handler = Handler::undecoded;
  Type_name type = Type_name::int_type;  // a declaration's
  uint32_t position = 0;                 // of its first word (an operation's operator)
  uint32_t next = 0;                     // the record run after it (0: the end)
  // names_epoch when the record was made, for those that rest on a word
  // naming no variable: a later new name may make it one.
  uint32_t epoch = 0;
  uint32_t a = 0;  // the variable's slot, or a declaration's name word
  int32_t b = 0;   // the right operand: a count, a slot or a word
};
static_assert(sizeof(Statement) == 24, "a record is three machine words");

// The records of the run: record 0 is the end; the others are made as
// the run reaches their positions.
struct Statement_table {
  Counted_array<Statement> records;
  uint32_t count = 0;
  Counted_array<uint32_t> record_at;  // by position; 0 for none yet
};

// Prepares the table for a script of word_count words: only the end.
void Clear_statements(Statement_table& table, size_t word_count);

// The record for the statement that starts at or after position p
// (passing over the words that start none), made undecoded when there is
// none yet. May move the records.
uint32_t Record_from(size_t p);

// Decodes record i from its position and the variables of this moment.
// May move the records.
void Decode(uint32_t i);
