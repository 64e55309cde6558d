// The check: a walk of the run with abstract values. It steps from
// statement to statement as Run does (the statement shapes come from
// interp/statement_shape.h), keeps which words are variables and what is
// known of their values, and sends the position back at each "_Qo_".
// Values the script itself makes are held exactly, as the run holds them,
// and an operation on two of them is the operator's own (arith/meaning.h);
// only what comes from a read is abstract (a type, a length, an integer or
// not). A stretch whose second pass must step like its first (no new name
// declared in it, the repeat stacks left as they were) is walked once when
// walking it again would pass the budget: what it stores is then known no
// more.
#include "check/check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "arith/fraction.h"
#include "arith/integer.h"
#include "arith/meaning.h"
#include "arith/text.h"
#include "arith/value.h"
#include "base/faults.h"
#include "arith/integer_rule.h"
#include "base/budget.h"
#include "base/limits.h"
#include "base/parallel.h"
#include "base/shown_text.h"
#include "base/utf8.h"
#include "check/near_miss.h"
#include "interp/run_state.h"
#include "interp/statement_shape.h"

std::string Quoted(std::string_view text, char mark) {
  std::string escaped;
  if (mark == '"') {
    for (const char c : text) {
      if (c == '"' || c == '\\') escaped.push_back('\\');
      escaped.push_back(c);
    }
    text = escaped;
  }
  std::string quoted(1, mark);
  Append_shown_text(quoted, text);
  quoted.push_back(mark);
  return quoted;
}

namespace {

constexpr std::array<std::string_view, 8> keywords = {"_yan_",   "_shyan_", "_cheh_", "owo",
                                                      "uwu",     "_Glorp_", "_Qo_",   "_wow_"};

bool Is_operator_character(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '='; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The keyword that the text spells in other case, or an empty view.
std::string_view Keyword_in_other_case(std::string_view text) {
  for (const std::string_view keyword : keywords) {
    if (keyword.size() != text.size()) continue;
    if (std::equal(text.begin(), text.end(), keyword.begin(), [](char a, char b) { return Lower(a) == Lower(b); }) &&
        keyword != text)
      return keyword;
  }
  return {};
}

// A word that holds an operator character ("=" too) and other characters,
// and is no parenthesised word and no integer (-5 is one).
bool Glues_an_operator(const Word_info& info, std::string_view text) {
  if (Is_parenthesised(info) || Is_integer(info) || text.size() < 2) return false;
  const bool has_operator = std::any_of(text.begin(), text.end(), Is_operator_character);
  const bool has_other = !std::all_of(text.begin(), text.end(), Is_operator_character);
  return has_operator && has_other;
}

// The word with spaces around each run of operator characters.
std::string Spaced(std::string_view text) {
  std::string spaced;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool op = Is_operator_character(text[i]);
    if (i > 0 && op != Is_operator_character(text[i - 1])) spaced.push_back(' ');
    spaced.push_back(text[i]);
  }
  return spaced;
}

// A number written with a point or an exponent: 1.5, -2.0, 3e4.
bool Looks_like_decimal(std::string_view text) {
  size_t i = text.starts_with('+') || text.starts_with('-') ? 1 : 0;
  size_t digits = 0;
  bool point = false, exponent = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') ++digits;
    else if (c == '.' && !point && !exponent) point = true;
    else if ((c == 'e' || c == 'E') && digits > 0 && !exponent) {
      exponent = true;
      if (i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-')) ++i;
    } else return false;
  }
  return digits > 0 && (point || exponent);
}

// What the walk knows of a value.
enum class Known : uint8_t {
  integer,       // n
  fraction,      // f
  text,          // text, whole
  some_integer,  // an integer, which one unknown
  some_text,     // a text of length characters when length >= 0
  some,          // anything its variable can hold
  exact,         // value, known exactly as the run holds it
};

struct Abstract {
  Known known = Known::text;
  bool read = false;  // a line read, or made from one
  int64_t n = 0;
  double f = 0;
  int64_t length = -1;  // some_text
  int64_t bytes = -1;   // some_text: its size in bytes when known
  int64_t bits = -1;    // some_integer, some: the most bits the integer takes, when known
  std::string text;
  Value value;  // exact
};

// The bit of a position's noted flags that marks a word Passed_over may
// warn of (Mark_words_to_look_at).
constexpr uint32_t look_when_passed_over = uint32_t{1} << 31;
// The bit of a position's noted flags that marks an operation in the
// walk's log of grown integers (Grown_here): logged once while there.
constexpr uint32_t in_grown_log = uint32_t{1} << 30;
// The bits of a position's noted flags that hold, for an operation in that
// log, the most stretches found open around it (saturating).
constexpr uint32_t grown_depth_shift = 16, grown_depth_most = 0x3FFF;

// The bit of an id in the log of variables stored that marks a store by
// an operation in the log of grown integers. Word ids take 31 bits.
constexpr uint32_t stored_by_logged = uint32_t{1} << 31;

// Words are marked in pieces of this many, a piece a job.
constexpr size_t passed_over_piece_words = size_t{1} << 14;

// Known texts longer than this are kept by their length alone.
constexpr size_t kept_text_bytes = 4096;


Abstract Known_text(std::string text) {
  Abstract a;
  if (text.size() > kept_text_bytes) {
    a.known = Known::some_text;
    a.length = static_cast<int64_t>(Count_code_points(text));
    a.bytes = static_cast<int64_t>(text.size());
    return a;
  }
  a.text = std::move(text);
  return a;
}
Abstract Some_text(int64_t length = -1, bool read = false, int64_t bytes = -1) {
  Abstract a;
  a.known = Known::some_text;
  a.length = length;
  a.read = read;
  a.bytes = bytes;
  return a;
}
Abstract Known_integer(int64_t n) {
  Abstract a;
  a.known = Known::integer;
  a.n = n;
  return a;
}
Abstract Some(Known known, bool read = false) {
  Abstract a;
  a.known = known;
  a.read = read;
  return a;
}

// An integer of at most bits bits, when bits >= 0.
Abstract Some_integer(int64_t bits, bool read = false) {
  Abstract a = Some(Known::some_integer, read);
  a.bits = bits;
  return a;
}

// A number read from a line takes at most this many bits: a line holds at
// most max_text_bytes digits, and d digits take at most d log2(10) bits
// (log2(10) < 3.322).
constexpr uint64_t Digits_bits(uint64_t digits) { return (std::min(digits, max_text_bytes) * 3322 + 999) / 1000; }

// A text's length in characters takes at most this many bits.
constexpr int64_t length_bits = GLORP_MAX_TEXT_BITS + 1;

Abstract Exact(Value value) {
  Abstract a;
  a.known = Known::exact;
  a.value = std::move(value);
  return a;
}

// What the walk's older forms say of an exact value, for an operation
// whose other operand is not known exactly.
Abstract Old_form(const Abstract& a, const Word_dictionary& dictionary) {
  if (a.known != Known::exact) return a;
  switch (a.value.kind) {
    case Value_kind::small: return Known_integer(Small_of(a.value));
    case Value_kind::fraction: {
      Abstract f;
      f.known = Known::fraction;
      f.f = Fraction_of(a.value);
      return f;
    }
    case Value_kind::big: return Some_integer(static_cast<int64_t>(Integer_bits(Integer_of(a.value))));
    case Value_kind::word:
    case Value_kind::number_word:
      return Known_text(std::string(Word_bytes(dictionary, dictionary.infos[Word_of(a.value)])));
    case Value_kind::text: return Known_text(std::string(Text_bytes(Cell_of(a.value).text)));
  }
  return Some(Known::some);
}

// The most bits an integer operand takes, -1 when not known.
int64_t Most_bits(const Abstract& a) {
  switch (a.known) {
    case Known::integer: {
      const uint64_t magnitude = a.n < 0 ? 0 - static_cast<uint64_t>(a.n) : static_cast<uint64_t>(a.n);
      return static_cast<int64_t>(std::bit_width(magnitude));
    }
    case Known::fraction: return 1024;
    case Known::some_integer:
    case Known::some: return a.bits;
    default: return -1;
  }
}

int64_t Length_of(const Abstract& a) {
  if (a.known == Known::text) return static_cast<int64_t>(Count_code_points(a.text));
  return a.known == Known::some_text ? a.length : -1;
}

// The least and the most bytes a text may take: a character takes one
// to four, and no text passes the size limit.
uint64_t Least_bytes(const Abstract& a) {
  if (a.known == Known::text) return a.text.size();
  if (a.known != Known::some_text) return 0;
  return static_cast<uint64_t>(a.bytes >= 0 ? a.bytes : std::max<int64_t>(a.length, 0));
}
uint64_t Most_bytes(const Abstract& a) {
  if (a.known == Known::text) return a.text.size();
  if (a.known == Known::some_text && a.bytes >= 0) return static_cast<uint64_t>(a.bytes);
  if (a.known == Known::some_text && a.length >= 0)
    return std::min(max_text_bytes, 4 * static_cast<uint64_t>(a.length));
  return max_text_bytes;
}

struct Variable {
  bool declared = false;
  Type_name type = Type_name::str_type;
  Abstract value;
};

// An open "_Glorp_": where it is, and the state when it ran, to tell
// whether the stretch's second pass must step like its first.
struct Open_repeat {
  size_t position;
  uint64_t serial;
  uint32_t names;        // names declared when it ran
  size_t ignors_depth;
  uint64_t ignors_top;   // serial of the top entry of ignors then, 0 for none
  size_t log_start;      // of the variables stored since
  size_t grown_start;    // of the integers read grown since
  uint64_t steps;
};

struct Waiting_end {
  size_t position;
  uint64_t serial;
};

struct Abstract_operand {
  Type_name type = Type_name::str_type;
  Abstract value;
};

struct Walk {
  const Word_list& words;
  const Word_dictionary& dictionary;
  size_t first_word;
  std::vector<Finding> findings;
  // Every word's variable, by word id: held only for the names declared.
  // By word id and by position, from fresh pages: a script's words that
  // are no names and warn of nothing leave them untouched.
  Counted_array<uint32_t> variable_slots;  // 0: none, else 1 + its place in held_variables
  std::vector<Variable> held_variables;
  Variable no_variable;
  Counted_array<uint8_t> declared_somewhere;  // by word id: 1 for a declaration's name somewhere
  Counted_array<uint8_t> near_keywords;       // by word id: 0 not yet known, 1 none, else 2 + keyword
  std::vector<Open_repeat> loops;
  std::vector<Waiting_end> ignors;
  std::vector<uint32_t> stored;            // ids of the variables stored, in order
  // An int operation walked inside a stretch. Where the walk stops
  // following the stretch's passes (Repeat_end), those it does not follow
  // grow the number again.
  struct Grown {
    size_t position;
    std::string_view op;
    bool read;             // a number read is grown
    uint32_t left, right;  // the variables' ids; right is no_word for a number or a text written
    int64_t right_bits;    // the most bits of the right operand, -1 when not known
  };
  std::vector<Grown> grown;
  // What a stretch walked once does to each variable (Bound_past_the_walk),
  // by its place in held_variables, valid for the walk_once it is stamped
  // with.
  struct Slot_growth {
    uint64_t stamp = 0;
    int64_t bits = 0;    // the most bits the operations add on all their runs, -1 when not bounded
    bool logged = false;        // grown by an operation of the log
    bool changed = false;       // stored in the stretch
    bool other_stores = false;  // stored by other statements than those
    int64_t bound = -1;    // the most bits of the value on the passes not followed, -1 when not known
  };
  std::vector<Slot_growth> slot_growth;
  uint64_t walk_once = 0;
  bool store_logged = false;  // the operation under way is in the log of grown integers
  Counted_array<uint32_t> noted;           // by position: kinds of warnings made there
  std::vector<size_t> integer_reads;       // the reads walked that end the run on a line that is no integer
  std::unordered_map<size_t, Read_form> read_forms;
  std::unordered_set<std::string> warned;  // by Warn_each: "position:message"
  struct Held_warning {
    size_t index;
    uint32_t kind;
    Finding_kind shown;
    Finding_code code;
    std::string message;
  };
  std::vector<Held_warning> held_warnings;  // by Warn_before_an_error
  uint32_t names = 0;
  size_t operation_left = 0, operation_right = 0;  // the words of the operation under way
  size_t furthest = 0;       // the end of the furthest statement walked
  Check_budget budget;
  std::chrono::steady_clock::time_point deadline;
  bool complete = true;
  uint64_t serial = 0, steps = 0, step_budget = 0, exact_budget = 0;
  bool ended = false;        // by a certain error
  size_t error_position = SIZE_MAX;
  std::string error_line;    // without "Error in "

  const Variable& Var(uint32_t id) const {
    const uint32_t slot = variable_slots[id];
    return slot == 0 ? no_variable : held_variables[slot - 1];
  }
  Variable& Variable_to_change(uint32_t id) {
    uint32_t& slot = variable_slots[id];
    if (slot == 0) {
      held_variables.emplace_back();
      slot = static_cast<uint32_t>(held_variables.size());
    }
    return held_variables[slot - 1];
  }

  std::string_view Bytes_of(uint32_t id) const { return Word_bytes(dictionary, dictionary.infos[id]); }
  // A script word's bytes as a text, a view into the script.
  Text Text_of_word(uint32_t id) const {
    const Word_info& info = dictionary.infos[id];
    Text t;
    t.fixed = dictionary.text.data() + Offset_of(info);
    t.size = info.size;
    t.length = Length_of(info);
    t.word = id;
    return t;
  }

  const Word_info& Info_at(size_t i) const { return dictionary.infos[words[i].id]; }
  std::string_view Text_at(size_t i) const { return Word_bytes(dictionary, Info_at(i)); }
  bool Is_variable(uint32_t id) const { return Var(id).declared; }

  void Add(size_t index, Finding_kind kind, Finding_code code, std::string message, std::vector<size_t> conditions = {},
           std::string why = {}, std::string suggestion = {}, size_t at_fault = SIZE_MAX) {
    if (index < first_word) return;
    findings.push_back({index, kind, code, std::move(message), std::move(conditions), std::move(why),
                        std::move(suggestion), at_fault == SIZE_MAX ? index : at_fault});
  }
  // A note on what the check does not follow: once per position.
  void Note_once(size_t index, Finding_code code, std::string message) {
    if (noted[index] & 32) return;
    noted[index] |= 32;
    Add(index, Finding_kind::note, code, std::move(message));
  }
  // Once per position and kind.
  void Warn_once(size_t index, uint32_t kind, Finding_code code, std::string message,
                 std::string_view suggestion = {}) {
    if (noted[index] & kind) return;
    noted[index] |= kind;
    Add(index, Finding_kind::warning, code, std::move(message), {}, {}, std::string(suggestion));
  }
  // Once per position and message: a later pass may end the run here with
  // another line.
  void Warn_each(size_t index, Finding_code code, std::string message) {
    if (!warned.insert(std::to_string(index) + ":" + message).second) return;
    Add(index, Finding_kind::warning, code, std::move(message));
  }

  // A warning that matters only to a certain error after it (a text
  // passing the size limit on an unlikely long line read), or such a note:
  // held until such an error is found, so that the error's claim stays
  // true.
  void Warn_before_an_error(size_t index, uint32_t kind, Finding_code code, std::string message,
                            Finding_kind shown = Finding_kind::warning) {
    const uint32_t held = kind << 4;
    if (noted[index] & (kind | held)) return;
    noted[index] |= held;
    held_warnings.push_back({index, kind, shown, code, std::move(message)});
  }

  // A certain error: the run ends at the statement at p with this line;
  // why ends with "did you mean" the suggestion when there is one, and
  // names the operand at fault first when there is one.
  void End(size_t p, std::string line, std::string why = {}, std::string_view suggestion = {},
           size_t at_fault = SIZE_MAX) {
    for (Held_warning& w : held_warnings) {
      if (w.shown == Finding_kind::note) Note_once(w.index, w.code, std::move(w.message));
      else Warn_once(w.index, w.kind, w.code, std::move(w.message));
    }
    held_warnings.clear();
    ended = true;
    error_position = p;
    std::vector<size_t> conditions = integer_reads;
    std::sort(conditions.begin(), conditions.end());
    Add(p, Finding_kind::error, Finding_code::run_ends, "the run ends here with " + Quoted("Error in " + line, '"'),
        std::move(conditions), std::move(why), std::string(suggestion), at_fault);
    error_line = std::move(line);
  }

  std::string Declared_later(uint32_t id) const {
    return declared_somewhere[id] ? " (it is declared only later)" : "";
  }

  // The declared name nearest to a word that names no variable, or an
  // empty view.
  std::string_view Nearest_name(std::string_view word) const {
    Integer_reading reading;
    if (Integer_reading_of(word, reading)) return {};
    std::vector<std::string_view> names_now;
    for (uint32_t id = keyword_count; id < variable_slots.size(); ++id)
      if (Var(id).declared) names_now.push_back(Word_bytes(dictionary, dictionary.infos[id]));
    return Nearest_word(word, names_now);
  }
  static std::string Did_you_mean(std::string_view name) {
    return name.empty() ? std::string() : "; did you mean " + Quoted(name) + "?";
  }

  // ---- words passed over ----

  // The keyword the word may be a misspelling of, or an empty view; worked
  // out once for each distinct word, by whichever thread needs it first
  // (two that race work out the same byte).
  std::string_view Near_keyword(uint32_t id) {
    uint8_t now = Load_shared_byte(near_keywords[id]);
    if (now == 0) {
      const std::string_view keyword = Nearest_word(Word_bytes(dictionary, dictionary.infos[id]), keywords);
      const auto at = std::find(keywords.begin(), keywords.end(), keyword);
      now = static_cast<uint8_t>(keyword.empty() ? 1 : 2 + (at - keywords.begin()));
      Store_shared_byte(near_keywords[id], now);
    }
    return now == 1 ? std::string_view() : keywords[now - 2];
  }

  // What a word passed over at p is warned of, by what rests on the words
  // alone; keyword is the one it likely means. A name declared somewhere
  // is warned of by nothing, and no more is one declared by the time it is
  // passed over: the caller tells that.
  enum class Passed_warning : uint8_t { none, declares_nothing, byte_order_mark, keyword_case, near_keyword, glued };
  Passed_warning Passed_over_warning(size_t p, std::string_view& keyword) {
    const Word_kind kind = Kind_of(words[p]);
    // A left operand is taken by the operator after it.
    if (p + 1 < words.size() && Is_operator(Kind_of(words[p + 1]))) return Passed_warning::none;
    if (kind == Word_kind::yan || kind == Word_kind::shyan || kind == Word_kind::cheh)
      return Passed_warning::declares_nothing;
    if (kind != Word_kind::other) return Passed_warning::none;
    const std::string_view text = Text_at(p);
    if (p == 0 && text.starts_with("\xEF\xBB\xBF")) return Passed_warning::byte_order_mark;
    const uint32_t id = words[p].id;
    if (declared_somewhere[id]) return Passed_warning::none;
    if (keyword = Keyword_in_other_case(text); !keyword.empty()) return Passed_warning::keyword_case;
    if (keyword = Near_keyword(id); !keyword.empty()) return Passed_warning::near_keyword;
    return Glues_an_operator(Info_at(p), text) ? Passed_warning::glued : Passed_warning::none;
  }

  // Before the walk: finds the names declared somewhere, then marks the
  // words that Passed_over may warn of, each in pieces on every processor
  // for a long script. The walk then looks at the marked words alone,
  // however often it passes over the rest.
  void Mark_words_to_look_at() {
    const size_t count = words.size();
    const size_t pieces = (count + passed_over_piece_words - 1) / passed_over_piece_words;
    const auto In_pieces = [&](auto job) {
      const auto Piece = [&](size_t piece) {
        const size_t end = std::min(count, (piece + 1) * passed_over_piece_words);
        for (size_t p = piece * passed_over_piece_words; p < end; ++p) job(p);
      };
      if (pieces <= 1) Piece(0);
      else Run_in_parallel(pieces, Piece);
    };
    In_pieces([&](size_t p) {
      if (Kind_of(words[p]) <= Word_kind::cheh && Starts_statement(words, p) && p + 1 < words.size())
        Store_shared_byte(declared_somewhere[words[p + 1].id], 1);
    });
    In_pieces([&](size_t p) {
      std::string_view keyword;
      if (Passed_over_warning(p, keyword) != Passed_warning::none) noted[p] |= look_when_passed_over;
    });
  }

  void Passed_over(size_t p) {
    if (!(noted[p] & look_when_passed_over) || (noted[p] & 1)) return;  // nothing to say, or said once already
    std::string_view keyword;
    const Passed_warning warning = Passed_over_warning(p, keyword);
    const std::string_view text = Text_at(p);
    switch (warning) {
      case Passed_warning::none: return;
      case Passed_warning::declares_nothing: {
        const std::string after = p + 2 < words.size()
                                      ? "the word two places on is " + Quoted(Text_at(p + 2)) + ", not `=`"
                                      : "the script ends before an `=`";
        return Warn_once(p, 1, Finding_code::no_declaration,
                         Quoted(text) + " declares nothing: " + after + ", so its words are passed over");
      }
      case Passed_warning::byte_order_mark:
        return Warn_once(p, 1, Finding_code::byte_order_mark,
                         "a byte-order mark (U+FEFF) starts the first word, so " + Quoted(text.substr(3)) +
                             " is passed over; save the file without it");
      default: break;
    }
    if (Var(words[p].id).declared) return;
    switch (warning) {
      case Passed_warning::keyword_case:
        return Warn_once(p, 1, Finding_code::keyword_case,
                         Quoted(text) + " is not the keyword " + Quoted(keyword) +
                             " (case counts), so it is passed over; did you mean " + Quoted(keyword) + "?",
                         keyword);
      case Passed_warning::near_keyword:
        return Warn_once(
            p, 1, Finding_code::near_keyword,
            Quoted(text) + " starts no statement, so it is passed over; did you mean " + Quoted(keyword) + "?",
            keyword);
      case Passed_warning::glued:
        return Warn_once(p, 1, Finding_code::operator_in_word,
                         Quoted(text) + " is one word, so no operator in it runs (" + Quoted(Spaced(text)) +
                             " would be separate words); intended if it is a name or a text");
      default: return;
    }
  }

  // ---- operands and the operator table ----

  // An int operand's value made an integer; false after a certain error.
  bool Convert(const Abstract& value, std::string_view op, size_t p, Abstract& out, bool indirect) {
    switch (value.known) {
      case Known::integer: out = value; return true;
      case Known::fraction:
        if (std::fabs(value.f) < 0x1p62) out = Known_integer(static_cast<int64_t>(std::trunc(value.f)));
        else out = Some_integer(1024);  // a double's integer part
        return true;
      case Known::some_integer:
      case Known::some: out = Some_integer(value.bits, value.read); return true;
      case Known::some_text:
        if (value.read && indirect)
          Warn_once(p, 2, Finding_code::line_not_integer,
                    "if the line read is not an integer (nor a variable's name), the run ends here with " +
                        Quoted("Error in " + Fault_line_text(Fault_code::not_an_integer, op, "LINE"), '"'));
        out = Some_integer(static_cast<int64_t>(Digits_bits(Most_bytes(value))), value.read);
        return true;
      case Known::exact: return Convert(Old_form(value, dictionary), op, p, out, indirect);
      case Known::text: break;
    }
    if (indirect) {
      const uint32_t named = Find_word(dictionary, value.text);
      if (named != no_word && named < variable_slots.size() && Var(named).declared) {
        Abstract through;
        const Abstract v = Old_form(Var(named).value, dictionary);
        if (v.known != Known::text && v.known != Known::some_text) return Convert(v, op, p, out, false);
        if (v.known == Known::some_text) {
          Abstract own;
          if (!Convert_text(value.text, own))
            Warn_each(p, Finding_code::named_line_not_integer,
                      "if the line read into " + Quoted(value.text) + " is not an integer, the run ends here with " +
                          Quoted("Error in " + Fault_line_text(Fault_code::not_an_integer, op, value.text), '"'));
          out = Some_integer(static_cast<int64_t>(Digits_bits(max_text_bytes)), true);
          return true;
        }
        if (Convert_text(v.text, through)) {
          out = through;
          return true;
        }
      }
    }
    if (Convert_text(value.text, out)) return true;
    if (!indirect) return false;
    End(p, Fault_line_text(Fault_code::not_an_integer, op, value.text));
    return false;
  }

  static bool Convert_text(std::string_view text, Abstract& out) {
    Integer_reading reading;
    if (!Integer_reading_of(text, reading)) return false;
    out = reading.fits ? Known_integer(reading.value) : Some(Known::some_integer);
    return true;
  }

  bool Resolve(size_t w, std::string_view op, size_t p, Abstract_operand& operand) {
    const uint32_t id = words[w].id;
    if (!Var(id).declared) {
      const Word_info& info = Info_at(w);
      if (Is_integer(info)) {
        operand.type = Type_name::int_type;
        operand.value = Is_small_integer(info) ? Known_integer(Small_value(info)) : Some(Known::some_integer);
      } else {
        operand.type = Type_name::str_type;
        operand.value = Known_text(std::string(Text_at(w)));
      }
      return true;
    }
    const Variable& v = Var(id);
    operand.type = v.type;
    const Abstract value = Old_form(v.value, dictionary);
    if (v.type != Type_name::int_type) {
      operand.value = value.known == Known::text || value.known == Known::some_text
                          ? value
                          : Some_text(Length_of(value), value.read);
      return true;
    }
    return Convert(value, op, p, operand.value, true);
  }

  // ---- exact operands, for the operator's own meaning ----

  enum class Exactly : uint8_t { known, fault, unknown };

  // An exact value as an integer, as the run converts it.
  Exactly Exact_integer(const Value& value, Integer& out, Fault& fault) const {
    if (value.kind == Value_kind::small) {
      out = Small_integer(Small_of(value));
      return Exactly::known;
    }
    fault = Holds_word(value) ? ::Convert_text(Bytes_of(Word_of(value)), out) : Convert_value(value, out);
    return fault.ok ? Exactly::known : Exactly::fault;
  }

  // The variable a text value names, or null.
  const Variable* Named_variable(const Value& value) const {
    const uint32_t id = Holds_word(value) ? Word_of(value) : Find_word(dictionary, Text_bytes(Cell_of(value).text));
    return id != no_word && id < variable_slots.size() && Var(id).declared ? &Var(id) : nullptr;
  }

  // The operand the word at w is, when every value it rests on is known
  // exactly: looked up as the run looks it up.
  Exactly Exact_operand(size_t w, Operand& operand, Fault& fault) const {
    const Word word = words[w];
    const Variable& v = Var(word.id);
    if (!v.declared) {
      if (Is_integer(Info_at(w))) {
        operand.type = Type_name::int_type;
        fault = ::Convert_text(Text_at(w), operand.integer);
        return fault.ok ? Exactly::known : Exactly::fault;
      }
      operand.type = Type_name::str_type;
      operand.Hold(Text_of_word(word.id));
      return Exactly::known;
    }
    if (v.value.known != Known::exact) return Exactly::unknown;
    operand.type = v.type;
    const Value& value = v.value.value;
    if (v.type != Type_name::int_type) {
      if (Holds_word(value)) operand.Hold(Text_of_word(Word_of(value)));
      else operand.text = &Cell_of(value).text;
      return Exactly::known;
    }
    if (Holds_word(value) || value.kind == Value_kind::text) {
      // One step of indirection: a text naming a variable whose value
      // converts.
      if (const Variable* named = Named_variable(value)) {
        if (named->value.known != Known::exact) return Exactly::unknown;
        const Exactly through = Exact_integer(named->value.value, operand.integer, fault);
        if (through == Exactly::known || fault.code != Fault_code::not_an_integer) return through;
      }
    }
    return Exact_integer(value, operand.integer, fault);
  }

  // Bytes the result of a OP b takes at most, to keep the walk's exact
  // values within its budget (the operator's own limits are its own).
  static uint64_t Result_bytes(Operator op, const Operand& a, const Operand& b) {
    const auto Count = [&]() -> uint64_t {
      if (b.type != Type_name::int_type) return Text_of(b).length;
      return Integer_sign(b.integer) <= 0 ? 0 : static_cast<uint64_t>(Integer_clamped(b.integer));
    };
    if (a.type == Type_name::int_type) {
      const Integer n = b.type == Type_name::int_type ? b.integer : Small_integer(Text_of(b).length);
      if (op == Operator::times) return Product_bytes(a.integer, n);
      return op == Operator::divide ? 8 : Sum_bytes(a.integer, n);
    }
    if (a.type != Type_name::str_type || b.type == Type_name::arr_type) return 0;
    const uint64_t size = Text_of(a).size;
    if (op == Operator::plus) return size + (b.type == Type_name::int_type ? Count() : Text_of(b).size);
    if (op != Operator::times) return size;
    const uint64_t n = Count();
    return n != 0 && size > UINT64_MAX / n ? UINT64_MAX : size * n;
  }

  // The error line of a fault, without "Error in ".
  // The operation on exact operands: true when it was settled so (stored,
  // or the run's end found), false when the walk's older forms must do.
  bool Exact_operation(size_t p, Operator op, size_t left, size_t right, std::string_view op_text) {
    Operand a, b;
    Fault fault;
    Exactly known = Exact_operand(left, a, fault);
    if (known == Exactly::known) known = Exact_operand(right, b, fault);
    if (known == Exactly::unknown) return false;
    if (known == Exactly::known) {
      const uint64_t bytes = Result_bytes(op, a, b);
      const uint64_t limit = a.type == Type_name::int_type ? max_integer_bits / 8 : max_text_bytes;
      if (bytes > budget.exact_bytes && bytes <= limit) {
        Note_once(p, Finding_code::exact_values_budget,
                  "the check follows values of up to " + std::to_string(budget.exact_bytes) +
                      " bytes exactly; from here on it knows this result no more");
        return false;
      }
      Value result;
      fault = Operate(op, a, b, result);
      if (fault.ok) {
        const uint32_t left_id = words[left].id;
        if (!Var(left_id).declared) {
          No_variable_on_the_left(p, left, op_text);
          return true;
        }
        if (a.type == Type_name::int_type)
          Grown_here(p, op, false,
                     b.type == Type_name::int_type ? static_cast<int64_t>(Integer_bits(b.integer))
                                                   : static_cast<int64_t>(std::bit_width(Text_of(b).length)));
        Store(left_id, Exact(std::move(result)));
        return true;
      }
    }
    End(p, Fault_line_text(fault.code, op_text, fault.text), Why(fault.code, op, a, b, op_text));
    return true;
  }

  // What made the operator refuse, said in the words of its operands.
  static std::string Why(Fault_code code, Operator op, const Operand& a, const Operand& b, std::string_view op_text) {
    switch (code) {
      case Fault_code::refused_types:
      case Fault_code::killer_bee:
        if (a.type == Type_name::arr_type || b.type == Type_name::arr_type) return Quoted(op_text) + " takes no arr";
        return Quoted(op_text) + " takes no text on the right of a text";
      case Fault_code::too_short: {
        const uint64_t k = Text_of(a).length;
        const std::string n = Integer_text(b.integer);
        return "the text holds " + std::to_string(k) + (k == 1 ? " character" : " characters") + "; / " + n +
               " needs at least " + Integer_text(Integer_add(b.integer, Small_integer(1)));
      }
      case Fault_code::division_by_zero: return op == Operator::divide ? "the right operand counts as 0" : "";
      default: return {};
    }
  }

  static std::string Integer_text(const Integer& n) {
    std::string text;
    Append_integer(text, n);
    return text;
  }

  bool Integer_op(Operator op, const Abstract& a, const Abstract& b, size_t p, Abstract& result) {
    if (op == Operator::divide) {
      if (b.known != Known::integer && b.read)
        Warn_once(p, 128, Finding_code::read_divisor_zero,
                  "if the number read is 0, the run ends here with " +
                      Quoted("Error in " + Fault_line_text(Fault_code::division_by_zero, "/"), '"'));
      if (b.known == Known::integer && b.n == 0) {
        End(p, Fault_line_text(Fault_code::division_by_zero, "/"), "the right operand counts as 0");
        return false;
      }
      if (a.known == Known::integer && b.known == Known::integer) {
        // The exact quotient rounded once, as the run divides.
        const std::optional<double> q = Exact_quotient(Small_integer(a.n), Small_integer(b.n));
        result = q ? Exact(Fraction_value(*q)) : Some(Known::some, a.read || b.read);
      } else {
        // A quotient is no larger than its left operand: one of fewer
        // than 1024 bits is a double.
        const int64_t bits = Most_bits(a);
        if (bits < 0 || bits > 1023) May_be_too_large_integer(p, "/", a, b);
        result = Some(Known::some, a.read || b.read);
        result.bits = 1024;
      }
      return true;
    }
    if (a.known != Known::integer || b.known != Known::integer) {
      // A sum or difference takes at most a bit more than the larger
      // operand, a product the bits of both.
      const int64_t bits_a = Most_bits(a), bits_b = Most_bits(b);
      int64_t bits = -1;
      if (bits_a >= 0 && bits_b >= 0) bits = op == Operator::times ? bits_a + bits_b : std::max(bits_a, bits_b) + 1;
      const std::string_view op_text = op == Operator::times ? "*" : op == Operator::plus ? "+" : "-";
      if (bits < 0 || static_cast<uint64_t>(bits) > max_integer_bits) May_be_too_large_integer(p, op_text, a, b);
      // Run again on passes the walk does not follow, a product or a sum
      // of two numbers read can double on each; a count added takes a bit
      // more at most for each open stretch that repeats it.
      const bool by_count =
          op != Operator::times && b.known == Known::integer && bits_a >= 0 &&
          static_cast<uint64_t>(std::max<int64_t>(bits_a, static_cast<int64_t>(loops.size()) + bits_b) + 1) <=
              max_integer_bits;
      if (!(a.read || b.read) || !by_count) Grown_here(p, op, a.read || b.read, bits_b);
      result = Some_integer(bits < 0 ? -1 : std::min(bits, static_cast<int64_t>(max_integer_bits)), a.read || b.read);
      return true;
    }
    Grown_here(p, op, false, Most_bits(b));
    int64_t r;
    result = Small_result(op, a.n, b.n, r) ? Known_integer(r) : Some_integer(128);
    return true;
  }

  // Notes an int operation at p on the operands of the operation under
  // way, inside a stretch: see Grown.
  void Grown_here(size_t p, Operator op, bool read, int64_t right_bits) {
    if (loops.empty() || op == Operator::divide || (noted[p] & (read ? 1024 | 1024 << 4 : 32))) return;
    // A number the script makes, logged once: its growth counts for all
    // the operation's runs, and its store is marked.
    if (!read) {
      // The pairing of markers is the run's: the same operation may find
      // more stretches open on a later arrival.
      const uint32_t depth = static_cast<uint32_t>(std::min<size_t>(loops.size(), grown_depth_most));
      if (depth > ((noted[p] >> grown_depth_shift) & grown_depth_most))
        noted[p] = (noted[p] & ~(grown_depth_most << grown_depth_shift)) | depth << grown_depth_shift;
      store_logged = true;
      if (noted[p] & in_grown_log) return;
      noted[p] |= in_grown_log;
    }
    const uint32_t right = words[operation_right].id;
    grown.push_back({p, op == Operator::times ? "*" : op == Operator::plus ? "+" : "-", read,
                     words[operation_left].id, Var(right).declared ? right : no_word, right_bits});
  }

  // Takes the operations from start on off the log of grown integers.
  void Forget_grown(size_t start) {
    for (size_t i = start; i < grown.size(); ++i)
      if (!grown[i].read) noted[grown[i].position] &= ~(in_grown_log | grown_depth_most << grown_depth_shift);
    grown.resize(start);
  }

  // The most bits of an int variable's value, -1 when not known.
  int64_t Variable_bits(uint32_t id) const {
    const Abstract& value = Var(id).value;
    if (value.known != Known::exact) return Most_bits(value);
    Integer n;
    Fault fault;
    return Exact_integer(value.value, n, fault) == Exactly::known ? static_cast<int64_t>(Integer_bits(n)) : -1;
  }

  // The int variables that the operations of a stretch grow, walked once
  // from the open repeat: the most bits each takes on the passes not
  // followed, for a variable that only those operations store (-1 when
  // not bounded). A number read may grow past the limit. One the script
  // makes grows, on all the runs of an operation, by the count's bits
  // each time for a product, by the bits of the count and of the runs for
  // a sum; grown by itself, or by a number the stretch changes, it can
  // double each time. Where the bound passes the limit, or there is
  // none, the operation is noted.
  void Bound_past_the_walk(const Open_repeat& open) {
    ++walk_once;
    if (slot_growth.size() < held_variables.size()) slot_growth.resize(held_variables.size());
    std::vector<uint32_t> grown_ids;
    const auto Of = [&](uint32_t id) -> Slot_growth& {
      Slot_growth& of = slot_growth[variable_slots[id] - 1];
      if (of.stamp != walk_once) of = {.stamp = walk_once};
      return of;
    };
    for (size_t i = open.log_start; i < stored.size(); ++i) {
      Slot_growth& of = Of(stored[i] & ~stored_by_logged);
      of.changed = true;
      if (!(stored[i] & stored_by_logged)) of.other_stores = true;
    }
    const auto Not_followed = [&](const Grown& g) {
      if (noted[g.position] & (2048 | 2048 << 4)) return;  // held or said: the message is not made again
      Warn_before_an_error(g.position, 2048, Finding_code::size_not_followed,
                           "the check does not follow this number's size on the passes it does not walk; if it "
                           "passes the limit, the run ends here with " +
                               Quoted("Error in " + Fault_line_text(Fault_code::result_too_large, g.op), '"'),
                           Finding_kind::note);
    };
    // An operation is logged once, by the first stretch that walked it:
    // those of the stretches around count too, for all their runs.
    for (size_t i = 0; i < grown.size(); ++i) {
      const Grown& g = grown[i];
      if (g.read) {
        if (i < open.grown_start || (noted[g.position] & (1024 | 1024 << 4))) continue;
        Warn_before_an_error(g.position, 1024, Finding_code::read_too_large,
                             "if the number read is large enough, the run ends here with " +
                                 Quoted("Error in " + Fault_line_text(Fault_code::result_too_large, g.op), '"'));
        continue;
      }
      Slot_growth& of = Of(g.left);
      if (!std::exchange(of.logged, true)) grown_ids.push_back(g.left);
      const uint32_t depth = (noted[g.position] >> grown_depth_shift) & grown_depth_most;
      // A variable on the right counts with its value now (a text's length
      // with any), which the stretch leaves alone.
      int64_t right_bits = g.right_bits;
      if (g.right != no_word && right_bits >= 0)
        right_bits = Var(g.right).type != Type_name::int_type ? std::max(right_bits, length_bits)
                     : Variable_bits(g.right) < 0 ? -1
                                                  : std::max(right_bits, Variable_bits(g.right));
      if (right_bits < 0 || g.right == g.left || (g.right != no_word && Of(g.right).changed) ||
          depth == grown_depth_most) {
        of.bits = -1;
        Not_followed(g);
      } else if (g.op == "*") {
        // A product by 1, 0 or -1 takes no more bits; by another count, at
        // most its bits more each time.
        if (right_bits > 1 && of.bits >= 0) of.bits = depth >= 31 ? -1 : of.bits + (right_bits << depth);
      } else if (of.bits >= 0) {
        of.bits += static_cast<int64_t>(depth) + right_bits + 1;
      }
    }
    for (const uint32_t id : grown_ids) {
      Slot_growth& of = Of(id);
      const int64_t bits = Variable_bits(id);
      const int64_t bound = bits < 0 || of.bits < 0 ? -1 : bits + of.bits;
      if (bound >= 0 && static_cast<uint64_t>(bound) <= max_integer_bits) {
        // Known only when those operations alone store it.
        if (!of.other_stores) of.bound = bound;
        continue;
      }
      // Past the limit, or not known: said at the products that grow it,
      // else at each operation on it.
      const bool said = of.bits < 0 && bits >= 0;  // at the operation with no bound
      bool product = false;
      for (size_t i = 0; i < grown.size() && !said; ++i) {
        const Grown& g = grown[i];
        if (g.read || g.left != id || g.op != "*" || g.right_bits <= 1) continue;
        Not_followed(g);
        product = true;
      }
      for (size_t i = 0; i < grown.size() && !said && !product; ++i)
        if (!grown[i].read && grown[i].left == id) Not_followed(grown[i]);
    }
  }

  // An integer result may pass its limit for some numbers read (a
  // number the script makes itself is known, or its size is not followed):
  // said as what those numbers lead to, held until a certain error is
  // found, as for texts.
  void May_be_too_large_integer(size_t p, std::string_view op_text, const Abstract& a, const Abstract& b) {
    if (!a.read && !b.read) return;
    const std::string line = Quoted("Error in " + Fault_line_text(Fault_code::result_too_large, op_text), '"');
    // Only a smaller right operand makes a larger quotient.
    const bool smaller = op_text == "/" && !a.read;
    Warn_before_an_error(p, 1024, Finding_code::read_too_large,
                         std::string("if the number read is ") + (smaller ? "small" : "large") +
                             " enough, the run ends here with " + line);
  }

  // The result may pass the size limit for values the check does not
  // know: said as what a longer line read leads to, or, for a text made
  // from no read, noted as not followed.
  void May_be_too_large(size_t p, std::string_view op_text, bool read) {
    const std::string line = Quoted("Error in " + Fault_line_text(Fault_code::result_too_large, op_text), '"');
    if (read)
      Warn_before_an_error(p, 512, Finding_code::read_too_large,
                           "if the text read is long enough, the run ends here with " + line);
    else
      Note_once(p, Finding_code::size_not_followed,
                "the check does not know the size of this text in bytes; if it passes the limit, the run ends "
                "here with " +
                    line);
  }

  bool Text_by_count(Operator op, const Abstract& a, const Abstract& count, size_t p, std::string_view op_text,
                     Abstract& result) {
    const int64_t k = Length_of(a);
    if (count.known != Known::integer) {
      if (op == Operator::divide && count.read)
        Warn_once(p, 256, Finding_code::read_text_too_short,
                  "if the number read is at least " + (k >= 0 ? std::to_string(k) : std::string("the text's length")) +
                      ", the run ends here with " +
                      Quoted("Error in " + Fault_line_text(Fault_code::too_short, "/"), '"'));
      // A text grows by the count, which may pass the size limit.
      if (op == Operator::plus || (op == Operator::times && Most_bytes(a) != 0)) {
        if (count.read)
          Warn_before_an_error(p, 256, Finding_code::read_too_large,
                               "if the number read is large enough, the run ends here with " +
                                   Quoted("Error in " + Fault_line_text(Fault_code::result_too_large, op_text), '"'));
        else
          Note_once(p, Finding_code::size_not_followed,
                    "the check does not know this count; if it makes the text pass the size limit, the run ends "
                    "here with " +
                        Quoted("Error in " + Fault_line_text(Fault_code::result_too_large, op_text), '"'));
      }
      result = Some_text(-1, a.read || count.read);
      return true;
    }
    const int64_t n = count.n;
    const bool whole = a.known == Known::text;
    const int64_t bytes = whole ? static_cast<int64_t>(a.text.size()) : a.known == Known::some_text ? a.bytes : -1;
    const uint64_t least = Least_bytes(a), most = Most_bytes(a);
    const auto Cut = [&](int64_t from, int64_t size) {
      if (!whole) return Some_text(size, a.read);
      const size_t length = static_cast<size_t>(k);
      const size_t start = Offset_of_code_point(a.text, length, static_cast<size_t>(from));
      const size_t stop = Offset_of_code_point(a.text, length, static_cast<size_t>(from + size));
      return Known_text(a.text.substr(start, stop - start));
    };
    switch (op) {
      case Operator::plus:
        if (n <= 0) return result = a, true;
        if (static_cast<uint64_t>(n) > max_text_bytes) {
          End(p, Fault_line_text(Fault_code::result_too_large, op_text), "the padded text would pass the size limit");
          return false;
        }
        if (least + static_cast<uint64_t>(n) > max_text_bytes) {
          End(p, Fault_line_text(Fault_code::result_too_large, op_text));
          return false;
        }
        if (most + static_cast<uint64_t>(n) > max_text_bytes) May_be_too_large(p, op_text, a.read);
        if (whole && a.text.size() + static_cast<uint64_t>(n) <= kept_text_bytes)
          result = Known_text(a.text + std::string(static_cast<size_t>(n), ' '));
        else result = Some_text(k < 0 ? -1 : k + n, a.read, bytes < 0 ? -1 : bytes + n);
        return true;
      case Operator::minus:
        if (n < 0) return result = a, true;
        if (k < 0) return result = Some_text(-1, a.read), true;
        result = k > n ? Cut(0, k - n) : Known_text({});
        return true;
      case Operator::times:
        if (n <= 0) return result = Known_text({}), true;
        if (k < 0 && a.read && static_cast<uint64_t>(n) > max_text_bytes)
          Warn_once(p, 256, Finding_code::read_too_large,
                    "if the text read is not empty, the run ends here with " +
                        Quoted("Error in " + Fault_line_text(Fault_code::result_too_large, op_text), '"'));
        else if (most != 0 && static_cast<uint64_t>(n) > max_text_bytes / most && !(least != 0 && static_cast<uint64_t>(n) > max_text_bytes / least))
          May_be_too_large(p, op_text, a.read);
        // A text holds at least a byte for each character.
        if (least != 0 && static_cast<uint64_t>(n) > max_text_bytes / least) {
          End(p, Fault_line_text(Fault_code::result_too_large, op_text));
          return false;
        }
        // An empty text stays empty, whatever the count: never a loop over it.
        if (whole && a.text.empty()) return result = Known_text({}), true;
        if (whole && a.text.size() * static_cast<uint64_t>(n) <= kept_text_bytes) {
          std::string repeated;
          for (int64_t i = 0; i < n; ++i) repeated += a.text;
          result = Known_text(std::move(repeated));
        } else {
          result = Some_text(k < 0 || k > std::numeric_limits<int64_t>::max() / n ? -1 : k * n, a.read,
                             bytes < 0 ? -1 : bytes * n);
        }
        return true;
      case Operator::divide:
        // No text is as long as a count past the limit.
        if (k < 0 && n > 0 && static_cast<uint64_t>(n) >= max_text_bytes) {
          End(p, Fault_line_text(Fault_code::too_short, "/"), "no text is as long as the count");
          return false;
        }
        if (k < 0) {
          if (n >= 0 && a.read)
            Warn_once(p, 256, Finding_code::read_text_too_short,
                      "if the text read is at most " + std::to_string(n) + (n == 1 ? " character" : " characters") +
                          " long, the run ends here with " +
                          Quoted("Error in " + Fault_line_text(Fault_code::too_short, "/"), '"'));
          return result = Some_text(-1, a.read), true;
        }
        if (n < 0) return result = n <= -k ? a : Cut(k + n, -n), true;
        if (k > n) return result = Cut(n, k - n), true;
        End(p, Fault_line_text(Fault_code::too_short, "/"),
            "the text holds " + std::to_string(k) + (k == 1 ? " character" : " characters") + "; / " +
                std::to_string(n) + " needs at least " + std::to_string(n + 1));
        return false;
    }
    return false;  // not reached: every operator is above
  }

  bool Two_texts(Operator op, const Abstract& a, const Abstract& b, size_t p, std::string_view op_text,
                 Abstract& result) {
    if (op == Operator::divide || op == Operator::minus) {
      End(p, Fault_line_text(Refused(op).code, op_text), Quoted(op_text) + " takes no text on the right of a text");
      return false;
    }
    const bool whole = a.known == Known::text && b.known == Known::text;
    const int64_t ka = Length_of(a), kb = Length_of(b);
    const bool read = a.read || b.read;
    if (op == Operator::plus) {
      if (Least_bytes(a) + Least_bytes(b) > max_text_bytes) {
        End(p, Fault_line_text(Fault_code::result_too_large, op_text));
        return false;
      }
      if (Most_bytes(a) + Most_bytes(b) > max_text_bytes) May_be_too_large(p, op_text, read);
      const auto Bytes = [](const Abstract& v) {
        return v.known == Known::text ? static_cast<int64_t>(v.text.size()) : v.bytes;
      };
      const int64_t bytes = Bytes(a) < 0 || Bytes(b) < 0 ? -1 : Bytes(a) + Bytes(b);
      result = whole ? Known_text(a.text + b.text) : Some_text(ka < 0 || kb < 0 ? -1 : ka + kb, read, bytes);
      return true;
    }
    if (kb < 0) {
      // Repeated as many times as the right text has characters, at most
      // one for each of its bytes.
      const uint64_t most = Most_bytes(a);
      if (most != 0 && Most_bytes(b) > max_text_bytes / most) May_be_too_large(p, op_text, read);
      return result = Some_text(-1, read), true;
    }
    Abstract count = Known_integer(kb);
    return Text_by_count(Operator::times, a, count, p, op_text, result);
  }

  void Operation(const Statement_shape& shape) {
    const size_t p = shape.position;
    const std::string_view op_text = Text_at(p);
    if (!shape.complete) return End(p, Fault_line_text(Fault_code::missing_right_operand, op_text),
                                    Quoted(op_text) + " is the last word: it needs a word on its right");
    const Operator op = Operator_of(Kind_of(words[p]));
    const size_t left = Left_word_of(shape), right = Right_word_of(shape);
    operation_left = left;
    operation_right = right;
    const auto Type_of = [&](size_t w) {
      const Variable& v = Var(words[w].id);
      return v.declared ? v.type : Is_integer(Info_at(w)) ? Type_name::int_type : Type_name::str_type;
    };
    const uint32_t right_id = words[right].id;
    if (!Var(right_id).declared) {
      const std::string_view text = Text_at(right);
      if (declared_somewhere[right_id] && Type_of(right) == Type_name::str_type)
        Warn_once(right, 4, Finding_code::declared_later,
                  Quoted(text) + " is not a variable yet (it is declared only later), so it counts as the text " +
                      Quoted(text));
      else if (Looks_like_decimal(text) &&
               (Type_of(left) == Type_name::int_type || op == Operator::times || op == Operator::minus))
        Warn_once(right, 4, Finding_code::decimal_text,
                  Quoted(text) + " is no integer: it counts as a text of " + std::to_string(Count_code_points(text)) +
                      " characters");
    }
    if (Exact_operation(p, op, left, right, op_text)) return;
    Abstract_operand a, b;
    if (!Resolve(left, op_text, p, a) || !Resolve(right, op_text, p, b)) return;
    const uint32_t left_id = words[left].id;
    // A variable less itself is 0, whatever it holds, once it converts.
    if (op == Operator::minus && left_id == right_id && a.type == Type_name::int_type && Var(left_id).declared)
      return Store(left_id, Exact(Small_integer_value(0)));
    Abstract result;
    bool fine;
    if (a.type == Type_name::int_type && b.type != Type_name::arr_type) {
      Abstract count = b.value;
      if (b.type == Type_name::str_type)
        count = Length_of(b.value) >= 0 ? Known_integer(Length_of(b.value)) : Some_integer(length_bits, b.value.read);
      fine = Integer_op(op, a.value, count, p, result);
    } else if (a.type == Type_name::str_type && b.type == Type_name::int_type) {
      // A count known exactly, a word or a variable's value beyond 64 bits
      // too; past every text's length it counts as the first one past it.
      Abstract count = b.value;
      Operand exact;
      Fault fault;
      if (count.known != Known::integer && Exact_operand(right, exact, fault) == Exactly::known &&
          exact.type == Type_name::int_type) {
        const int64_t past = static_cast<int64_t>(max_text_bytes) + 1;
        count = Known_integer(std::clamp(Integer_clamped(exact.integer), -past, past));
      }
      fine = Text_by_count(op, a.value, count, p, op_text, result);
    } else if (a.type == Type_name::str_type && b.type == Type_name::str_type) {
      fine = Two_texts(op, a.value, b.value, p, op_text, result);
    } else {
      End(p, Fault_line_text(Refused(op).code, op_text), Quoted(op_text) + " takes no arr");
      return;
    }
    if (!fine) return;
    if (!Var(left_id).declared) return No_variable_on_the_left(p, left, op_text);
    Store(left_id, std::move(result));
  }

  // The operator at p has a result and no variable to store it in.
  void No_variable_on_the_left(size_t p, size_t left, std::string_view op_text) {
    const std::string_view text = Text_at(left);
    const std::string_view name = Nearest_name(text);
    End(p, Fault_line_text(Fault_code::not_a_variable, op_text, text),
        Quoted(text) + " is not a variable" + Declared_later(words[left].id) + ", so " + Quoted(op_text) +
            " has nowhere to store its result" + Did_you_mean(name),
        name, left);
  }

  void Store(uint32_t id, Abstract value) {
    Variable_to_change(id).value = std::move(value);
    // An operation that Grown_here logged marks its store.
    stored.push_back(std::exchange(store_logged, false) ? id | stored_by_logged : id);
  }

  // ---- the statements ----

  void Declaration(const Statement_shape& shape) {
    const size_t p = shape.position;
    if (!shape.complete) return End(p, Fault_line_text(Fault_code::missing_value, Text_at(p)),
                                    Quoted(Text_at(p)) + " needs a name, `=` and a value: the script ends first");
    const uint32_t id = words[p + 1].id;
    Variable& v = Variable_to_change(id);
    if (!v.declared) ++names;
    v.declared = true;
    v.type = Declared_type(Kind_of(words[p]));
    Store(id, Exact(Word_value(words[p + 3].id)));
  }

  void Print(const Statement_shape& shape) {
    const size_t p = shape.position;
    if (!shape.complete) return End(p, Fault_line_text(Fault_code::nothing_to_print, "owo"), "`owo` is the last word: it has nothing to print");
    if (Is_parenthesised(Info_at(p + 1)) || Var(words[p + 1].id).declared) return;
    const std::string_view text = Text_at(p + 1);
    std::string why = Quoted(text) + " is neither a variable" + Declared_later(words[p + 1].id) +
                      " nor a parenthesised word";
    if (text.starts_with("(") && !text.ends_with(")"))
      why += " (a parenthesised word holds no white space: write `_` for a space)";
    const std::string_view name = Nearest_name(text);
    End(p, Fault_line_text(Fault_code::nothing_to_print, "owo"), why + Did_you_mean(name), name, p + 1);
  }

  void Read(const Statement_shape& shape) {
    const size_t p = shape.position;
    const auto [seen, fresh] = read_forms.emplace(p, shape.read);
    if (!fresh && seen->second != shape.read)
      Warn_once(p, 8, Finding_code::read_changes,
                "this `uwu` takes other words on a later pass, as " + Quoted(Text_at(p + 1)) +
                    " became a variable in between");
    switch (shape.read) {
      case Read_form::pause:
        if (p + 1 < words.size() && declared_somewhere[words[p + 1].id])
          Warn_once(p + 1, 4, Finding_code::declared_later,
                    Quoted(Text_at(p + 1)) +
                        " is not a variable yet (it is declared only later): this "
                        "`uwu` reads a line and drops it");
        return;
      case Read_form::raw: return Store(words[p + 1].id, Some_text(-1, true));
      case Read_form::prompt: {
        const uint32_t id = words[p + 1].id;
        switch (Var(id).type) {
          case Type_name::str_type: return Store(id, Some_text(-1, true));
          case Type_name::int_type:
            if (!(noted[p] & 64)) {
              noted[p] |= 64;
              integer_reads.push_back(p);
            }
            return Store(id, Some_integer(static_cast<int64_t>(Digits_bits(max_text_bytes)), true));
          case Type_name::arr_type: return;
        }
      }
    }
  }

  // A "_Qo_" reached at p: the position it sends the run to.
  size_t Repeat_end(size_t p) {
    if (!ignors.empty() && ignors.back().position == p) {
      ignors.pop_back();
      return p + 1;
    }
    if (loops.empty()) {
      End(p, Fault_line_text(Fault_code::no_open_glorp, "_Qo_"), "no `_Glorp_` is open: each one before is closed");
      return p;
    }
    const Open_repeat open = loops.back();
    loops.pop_back();
    const bool same_names = open.names == names;
    const bool same_waiting = ignors.size() == open.ignors_depth &&
                              (ignors.empty() ? open.ignors_top == 0 : ignors.back().serial == open.ignors_top);
    const uint64_t pass = steps - open.steps;
    if (same_names && same_waiting && pass > exact_budget) {
      // The second pass steps like the first: walked once, what it
      // stored is known no more. A number read that the stretch grows
      // grows on passes not walked too, past any bound.
      Bound_past_the_walk(open);
      Forget_grown(open.grown_start);
      for (size_t i = open.log_start; i < stored.size(); ++i) {
        const uint32_t id = stored[i] & ~stored_by_logged;
        Variable& v = Variable_to_change(id);
        v.value = v.type == Type_name::int_type ? Some(Known::some, v.value.read) : Some_text(-1, v.value.read);
        if (v.type == Type_name::int_type) v.value.bits = slot_growth[variable_slots[id] - 1].bound;
      }
      // Those are unknown now, as an enclosing stretch would make them:
      // it need not look at them again, so nesting costs no more than
      // its depth.
      stored.resize(open.log_start);
      return p + 1;
    }
    exact_budget -= std::min(exact_budget, pass);
    ignors.push_back({p, ++serial});
    return open.position + 1;
  }

  void Run() {
    const size_t count = words.size();
    step_budget = budget.steps_per_word * uint64_t{count} + budget.steps_at_least;
    const bool timed = budget.time.count() > 0;
    if (timed) deadline = std::chrono::steady_clock::now() + budget.time;
    exact_budget = 16 * uint64_t{count} + 10000;
    const auto Is_var = [this](uint32_t id) { return Var(id).declared; };
    size_t p = 0;
    while (!ended) {
      const size_t next = Next_statement_start(words, p);
      for (size_t i = p; i < next; ++i)
        if (noted[i] & look_when_passed_over) Passed_over(i);
      p = next;
      if (p >= count) break;
      if (++steps > step_budget) {
        complete = false;
        if (!budget.quiet)
          Add(p, Finding_kind::note, Finding_code::check_stopped,
              "the check stops here: the run takes more than " + std::to_string(step_budget) +
                  " steps to this point; what follows is not checked");
        return;
      }
      if (timed && steps % 4096 == 0 && std::chrono::steady_clock::now() > deadline) {
        complete = false;
        if (!budget.quiet)
          Add(p, Finding_kind::note, Finding_code::check_stopped,
              "the check stops here: it took longer than its time; what follows is not checked");
        return;
      }
      const Statement_shape shape = Shape_at(words, dictionary, p, Is_var);
      size_t to = shape.end;
      switch (shape.kind) {
        case Statement_kind::declaration: Declaration(shape); break;
        case Statement_kind::print: Print(shape); break;
        case Statement_kind::read: Read(shape); break;
        case Statement_kind::repeat_start:
          // The operations grown in stretches all closed matter no more.
          if (loops.empty()) Forget_grown(0);
          loops.push_back({p, ++serial, names, ignors.size(), ignors.empty() ? 0 : ignors.back().serial, stored.size(),
                           grown.size(), steps});
          break;
        case Statement_kind::repeat_end: to = Repeat_end(p); break;
        case Statement_kind::wow: End(p, Fault_line_text(Fault_code::wow, "_wow_"), "`_wow_` always ends the run"); break;
        case Statement_kind::operation: Operation(shape); break;
        case Statement_kind::none: break;  // the walk stops only at statements
      }
      if (ended) {
        // Words a pass before reached did run.
        const size_t after = std::max({shape.end, p + 1, furthest});
        if (after < count) {
          const size_t left = count - after;
          Add(after, Finding_kind::warning, Finding_code::never_runs,
              (left == 1 ? std::string("this word never runs")
                         : "the " + std::to_string(left) + " words from here on never run") +
                  ", as the run ends before; intended if " +
                  (left == 1 ? std::string("it is only a note") : "they are only notes"));
        }
        return;
      }
      furthest = std::max(furthest, shape.end);
      p = to;
    }
    for (const Open_repeat& open : loops)
      Warn_once(open.position, 16, Finding_code::unclosed_repeat,
                "this `_Glorp_` is closed by no `_Qo_`, so it has no effect");
  }
};

Walk Walked(const Word_list& words, const Word_dictionary& dictionary, size_t first_word,
           const Check_budget& budget = {}) {
  Walk walk{.words = words,
            .dictionary = dictionary,
            .first_word = first_word,
            .findings = {},
            .variable_slots = {},
            .held_variables = {},
            .no_variable = {},
            .declared_somewhere = {},
            .near_keywords = {},
            .loops = {},
            .ignors = {},
            .stored = {},
            .grown = {}, .slot_growth = {},
            .noted = {},
            .integer_reads = {},
            .read_forms = {},
            .warned = {},
            .held_warnings = {},
            .budget = budget,
            .deadline = {},
            .error_line = {}};
  if (words.size() > budget.most_words) {
    walk.complete = false;
    return walk;
  }
  const size_t ids = dictionary.infos.size();
  walk.variable_slots.assign_zeros(ids);
  walk.declared_somewhere.assign_zeros(ids);
  walk.near_keywords.assign_zeros(ids);
  walk.noted.assign_zeros(words.size());
  walk.Mark_words_to_look_at();
  // Cuts of the script's words find their code points by the index.
  Set_fixed_text_region(dictionary.text);
  walk.Run();
  // Findings come mostly in the script's order: sorted only when not.
  const auto Before = [](const Finding& a, const Finding& b) { return a.index < b.index; };
  if (!std::is_sorted(walk.findings.begin(), walk.findings.end(), Before))
    std::stable_sort(walk.findings.begin(), walk.findings.end(), Before);
  return walk;
}

}  // namespace

Check_result Check_words_within(const Word_list& words, const Word_dictionary& dictionary, size_t first_word,
                                const Check_budget& budget) {
  Walk walk = Walked(words, dictionary, first_word, budget);
  return {std::move(walk.findings), walk.complete};
}

std::vector<Finding> Check_words(const Word_list& words, const Word_dictionary& dictionary, size_t first_word) {
  return Walked(words, dictionary, first_word).findings;
}

bool Check_finds_error(const Word_list& words, const Word_dictionary& dictionary, size_t position,
                       std::string_view error_line) {
  const Walk walk = Walked(words, dictionary, 0);
  return walk.ended && walk.error_position == position && walk.error_line == error_line;
}
