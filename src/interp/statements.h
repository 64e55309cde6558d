// The statement table: each statement the run reaches, decoded once into
// a record of what it does, where its operands are and which statement
// comes next, so that the statement loop steps from record to record.
#pragma once
#include <cstddef>
#include <cstdint>

#include "arith/value.h"
#include "base/budget.h"

// What a record does; the statement loop has one entry for each, in
// this order.
//
// An operation whose left word names a variable has a handler by the form
// of its right word: a word that names no variable and is a small integer
// (a count) or a text (a length for an int; appended by "+" for a str), or
// a variable. A str repeated goes through the general operation, so a
// text's length after "*" is a count like any other.
#define GLORP_HANDLERS(X)                                                          \
  X(undecoded)       /* reached, not decoded yet */                                \
  X(end)             /* past the last word */                                      \
  X(declare)                                                                       \
  X(print_text)      /* a parenthesised word */                                    \
  X(print_variable)                                                                \
  X(print_none)      /* "owo" before a word that names nothing, or last */         \
  X(read_pause)      /* "uwu" before a word that names no variable */              \
  X(read_raw)                                                                      \
  X(read_prompt)                                                                   \
  X(repeat_start)    /* a "_Glorp_" not run yet, or any under the trace */        \
  X(stacked_start)   /* a "_Glorp_" that pushes on loops */                        \
  X(stacked_start_fold) /* the same, its stretch tried by the fold first */        \
  X(paired_start)    /* a "_Glorp_" that knows its "_Qo_" */                       \
  X(paired_start_fold) /* the same, its stretch tried by the fold first */         \
  X(repeat_end)      /* a "_Qo_" on the stacks */                                  \
  X(paired_end)      /* a paired "_Qo_" on its first arrival: sends back */        \
  X(paired_end_over) /* a paired "_Qo_" on its second arrival: passed over */      \
  X(paired_end_near) /* the same two for a "_Qo_" whose next record is adjacent */ \
  X(paired_end_near_over)                                                          \
  X(wow)                                                                           \
  X(missing_operand) /* a declaration or an operator whose words run out */        \
  X(add_count)                                                                     \
  X(subtract_count)                                                                \
  X(multiply_count)                                                                \
  X(divide_count)                                                                  \
  X(append_word)                                                                   \
  X(subtract_length)                                                               \
  X(add_variable)                                                                  \
  X(subtract_variable)                                                             \
  X(multiply_variable)                                                             \
  X(operation)       /* every other operation */

enum class Handler : uint8_t {
#define GLORP_HANDLER_NAME(name) name,
  GLORP_HANDLERS(GLORP_HANDLER_NAME)
#undef GLORP_HANDLER_NAME
};

// One decoded statement, 32 bytes.
struct Statement {
  // Where the statement loop runs the handler, where it jumps by address
  // (statement_entries); else null.
  const void* entry = nullptr;
  Handler handler = Handler::undecoded;
  Type_name type = Type_name::int_type;  // a declaration's
  bool adjacent = false;                 // next is the record right after this one
  uint8_t links = 0;                     // Links_to and inside_pair
  uint32_t position = 0;                 // of its first word (an operation's operator)
  uint32_t next = 0;                     // the record run after it (0: the end)
  union {
    // names_epoch when the record was made, for those that rest on a word
    // naming no variable: a later new name may make it one.
    uint32_t epoch = 0;
    // A paired marker's other one: a "_Glorp_"'s "_Qo_" record, a "_Qo_"'s
    // "_Glorp_" record. Markers rest on no names and are never made again
    // in a run that pairs them.
    uint32_t partner;
  };
  // The variable's slot, or a declaration's name word; a "_Glorp_"'s
  // arrivals left before the fold tries its stretch again; 1 in a "_Qo_"
  // that has run on the stacks; a paired "_Qo_"'s paired "_Glorp_" around
  // its own (0 for none).
  uint32_t a = 0;
  // The right operand: a count, a slot or a word; how many times the fold
  // refused a "_Glorp_"'s stretch; where in the records (in bytes) a
  // paired "_Qo_" sends back to, right behind its "_Glorp_".
  int32_t b = 0;
};
// (28 where pointers are 4 bytes)
static_assert(sizeof(Statement) == 24 + sizeof(void*), "a record is four 64-bit words");

// The statement loop's entries by handler, when it jumps by address: set
// by the loop before it runs the first record.
extern const void* const* statement_entries;

// Sets the record's handler and its entry.
inline void Set_handler(Statement& s, Handler handler) {
  s.handler = handler;
  s.entry = statement_entries ? statement_entries[static_cast<size_t>(handler)] : nullptr;
}

// Whether a record is a "_Glorp_" or a "_Qo_", in any of its forms.
inline bool Is_repeat_start(Handler h) { return h >= Handler::repeat_start && h <= Handler::paired_start_fold; }
inline bool Is_repeat_end(Handler h) { return h >= Handler::repeat_end && h <= Handler::paired_end_near_over; }
// A read: its width may change from one arrival to the next, as its word
// may become a name.
inline bool Is_read(Handler h) { return h == Handler::read_pause || h == Handler::read_raw || h == Handler::read_prompt; }

// A record's links: how many records lead to it by their next (0, 1, or
// 2 for more), and the flag inside_pair when it lies on the way between a
// paired "_Glorp_" and its "_Qo_" (the "_Qo_" included), where the run may
// arrive only from the record before it on that way.
constexpr uint8_t links_counted = 3, inside_pair = 4;
inline unsigned Links_to(const Statement& s) { return s.links & links_counted; }

// The records of the run: record 0 is the end; the others are made as
// the run reaches their positions.
struct Statement_table {
  Counted_array<Statement> records;
  uint32_t count = 0;
  Counted_array<uint32_t> record_at;  // by position; 0 for none yet
};

// The most records the table has room for from the start (1 MiB).
constexpr size_t first_records = size_t{1} << 15;

// Prepares the table for a script of word_count words: only the end.
void Clear_statements(Statement_table& table, size_t word_count);

// The record for the statement that starts at or after position p
// (passing over the words that start none), made undecoded when there is
// none yet. May move the records.
uint32_t Record_from(size_t p);

// Decodes record i from its position and the variables of this moment,
// and counts the link to its next record. A second link to a record
// inside a paired stretch (the run might come in past its "_Glorp_") makes
// the repeat stacks real first (Stack_the_pairs). May move the records.
void Decode(uint32_t i);
