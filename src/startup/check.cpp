// The check: a walk of the run with abstract values. It steps from
// statement to statement as Run does (the statement shapes come from
// interp/statement_shape.h), keeps which words are variables and what is
// known of their values, and sends the position back at each "_Qo_".
// A stretch whose second pass must step like its first (no new name
// declared in it, the repeat stacks left as they were) is walked once:
// what it stores is then known no more.
#include "startup/check.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "arith/integer.h"
#include "arith/integer_rule.h"
#include "base/console.h"
#include "base/limits.h"
#include "base/shown_text.h"
#include "base/utf8.h"
#include "interp/run_state.h"
#include "interp/statement_shape.h"
#include "load/cut.h"
#include "load/location.h"
#include "startup/session.h"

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

// Edits from a to b (optimal string alignment), or limit + 1 when more.
size_t Edit_distance(std::string_view a, std::string_view b, size_t limit) {
  if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit) return limit + 1;
  std::vector<size_t> before(b.size() + 1), row(b.size() + 1), now(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    now[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      now[j] = std::min({row[j] + 1, now[j - 1] + 1, row[j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) now[j] = std::min(now[j], before[j - 2] + 1);
    }
    std::swap(before, row);
    std::swap(row, now);
  }
  return std::min(row[b.size()], limit + 1);
}

}  // namespace

std::string_view Nearest_word(std::string_view word, const std::vector<std::string_view>& candidates) {
  std::string_view nearest;
  size_t best = 3;
  for (const std::string_view candidate : candidates) {
    if (candidate == word) continue;
    const size_t limit = std::min(word.size(), candidate.size()) <= 3 ? 1 : 2;
    const size_t d = Edit_distance(word, candidate, limit);
    // Of two as near, the one with the same first character.
    if (d <= limit && (d < best || (d == best && !nearest.empty() && nearest[0] != word[0] && candidate[0] == word[0]))) {
      best = d;
      nearest = candidate;
    }
  }
  return nearest;
}

namespace {

constexpr std::array<std::string_view, 8> keywords = {"_yan_",   "_shyan_", "_cheh_", "owo",
                                                      "uwu",     "_Glorp_", "_Qo_",   "_wow_"};

bool Is_operator_character(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '='; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The keyword that the text spells in other case, or an empty view.
std::string_view Keyword_in_other_case(std::string_view text) {
  for (const std::string_view keyword : keywords) {
    if (keyword.size() != text.size() || keyword == text) continue;
    if (std::equal(text.begin(), text.end(), keyword.begin(), [](char a, char b) { return Lower(a) == Lower(b); }))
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
};

struct Abstract {
  Known known = Known::text;
  bool read = false;  // a line read, or made from one
  int64_t n = 0;
  double f = 0;
  int64_t length = -1;  // some_text
  std::string text;
};

// Known texts longer than this are kept by their length alone.
constexpr size_t kept_text_bytes = 4096;

Abstract Text_value(std::string text) {
  Abstract a;
  if (text.size() > kept_text_bytes) {
    a.known = Known::some_text;
    a.length = static_cast<int64_t>(Count_code_points(text));
    return a;
  }
  a.text = std::move(text);
  return a;
}
Abstract Some_text(int64_t length = -1, bool read = false) {
  Abstract a;
  a.known = Known::some_text;
  a.length = length;
  a.read = read;
  return a;
}
Abstract Integer_value(int64_t n) {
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

int64_t Length_of(const Abstract& a) {
  if (a.known == Known::text) return static_cast<int64_t>(Count_code_points(a.text));
  return a.known == Known::some_text ? a.length : -1;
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
  uint64_t steps;
};

struct Waiting_end {
  size_t position;
  uint64_t serial;
};

struct Operand {
  Type_name type = Type_name::str_type;
  Abstract value;
};

struct Walk {
  const Word_list& words;
  const Word_dictionary& dictionary;
  size_t first_word;
  std::vector<Finding> findings;
  std::vector<Variable> variables;         // by word id
  std::vector<bool> declared_somewhere;    // by word id: a declaration's name somewhere
  std::vector<Open_repeat> loops;
  std::vector<Waiting_end> ignors;
  std::vector<uint32_t> stored;            // ids of the variables stored, in order
  std::vector<uint8_t> noted;              // by position: kinds of warnings made there
  std::unordered_map<size_t, Read_form> read_forms;
  uint32_t names = 0;
  uint64_t serial = 0, steps = 0, step_budget = 0, exact_budget = 0;
  bool ended = false;        // by a certain error
  size_t error_position = SIZE_MAX;
  std::string error_line;    // without "Error in "

  const Word_info& Info_at(size_t i) const { return dictionary.infos[words[i].id]; }
  std::string_view Text_at(size_t i) const { return Word_bytes(dictionary, Info_at(i)); }
  bool Is_variable(uint32_t id) const { return variables[id].declared; }

  void Add(size_t index, bool error, std::string message) {
    if (index < first_word) return;
    findings.push_back({index, error, std::move(message)});
  }
  // Once per position and kind.
  void Warn_once(size_t index, uint8_t kind, std::string message) {
    if (noted[index] & kind) return;
    noted[index] |= kind;
    Add(index, false, std::move(message));
  }

  // A certain error: the run ends at the statement at p with this line.
  void End(size_t p, std::string line, std::string why = {}) {
    ended = true;
    error_position = p;
    std::string message = "the run ends here with " + Quoted("Error in " + line, '"');
    if (!why.empty()) message += ": " + why;
    Add(p, true, std::move(message));
    error_line = std::move(line);
  }

  std::string Declared_later(uint32_t id) const {
    return declared_somewhere[id] ? " (it is declared only later)" : "";
  }

  std::string Suggest_name(std::string_view word) const {
    Integer_reading reading;
    if (Integer_reading_of(word, reading)) return {};
    std::vector<std::string_view> names_now;
    for (uint32_t id = keyword_count; id < variables.size(); ++id)
      if (variables[id].declared) names_now.push_back(Word_bytes(dictionary, dictionary.infos[id]));
    const std::string_view nearest = Nearest_word(word, names_now);
    return nearest.empty() ? std::string() : "; did you mean " + Quoted(nearest) + "?";
  }

  // ---- words passed over ----

  void Passed_over(size_t p) {
    const std::string_view text = Text_at(p);
    const Word_kind kind = Kind_of(words[p]);
    if (kind == Word_kind::yan || kind == Word_kind::shyan || kind == Word_kind::cheh) {
      const std::string after = p + 2 < words.size() ? "the word two places on is " + Quoted(Text_at(p + 2)) +
                                                           ", not `=`"
                                                     : "the script ends before an `=`";
      return Warn_once(p, 1, Quoted(text) + " declares nothing: " + after + ", so its words are passed over");
    }
    if (kind != Word_kind::other) return;
    if (p == 0 && text.starts_with("\xEF\xBB\xBF")) {
      return Warn_once(p, 1, "a byte-order mark (U+FEFF) starts the first word, so " +
                                 Quoted(text.substr(3)) + " is passed over; save the file without it");
    }
    // A left operand is taken by the operator after it.
    if (p + 1 < words.size() && Is_operator(Kind_of(words[p + 1]))) return;
    const uint32_t id = words[p].id;
    if (variables[id].declared || declared_somewhere[id]) return;
    if (const std::string_view keyword = Keyword_in_other_case(text); !keyword.empty()) {
      return Warn_once(p, 1, Quoted(text) + " is not the keyword " + Quoted(keyword) +
                                 " (case counts), so it is passed over; did you mean " + Quoted(keyword) + "?");
    }
    std::vector<std::string_view> all(keywords.begin(), keywords.end());
    if (const std::string_view keyword = Nearest_word(text, all); !keyword.empty()) {
      return Warn_once(p, 1, Quoted(text) + " starts no statement, so it is passed over; did you mean " +
                                 Quoted(keyword) + "?");
    }
    if (Glues_an_operator(Info_at(p), text)) {
      Warn_once(p, 1, Quoted(text) + " is one word, so no operator in it runs (" + Quoted(Spaced(text)) +
                          " would be separate words); intended if it is a name or a text");
    }
  }

  // ---- operands and the operator table ----

  // An int operand's value made an integer; false after a certain error.
  bool Convert(const Abstract& value, std::string_view op, size_t p, Abstract& out, bool indirect) {
    switch (value.known) {
      case Known::integer: out = value; return true;
      case Known::fraction:
        if (std::fabs(value.f) < 0x1p62) out = Integer_value(static_cast<int64_t>(std::trunc(value.f)));
        else out = Some(Known::some_integer);
        return true;
      case Known::some_integer:
      case Known::some: out = Some(Known::some_integer); return true;
      case Known::some_text:
        if (value.read && indirect)
          Warn_once(p, 2, "if the line read is not an integer (nor a variable's name), the run ends here with " +
                              Quoted("Error in " + std::string(op) + ": LINE is not an integer", '"'));
        out = Some(Known::some_integer, value.read);
        return true;
      case Known::text: break;
    }
    if (indirect) {
      const uint32_t named = Find_word(dictionary, value.text);
      if (named != no_word && named < variables.size() && variables[named].declared) {
        Abstract through;
        const Abstract& v = variables[named].value;
        if (v.known != Known::text && v.known != Known::some_text) return Convert(v, op, p, out, false);
        if (v.known == Known::some_text) {
          out = Some(Known::some_integer);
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
    End(p, std::string(op) + ": " + value.text + " is not an integer");
    return false;
  }

  static bool Convert_text(std::string_view text, Abstract& out) {
    Integer_reading reading;
    if (!Integer_reading_of(text, reading)) return false;
    out = reading.fits ? Integer_value(reading.value) : Some(Known::some_integer);
    return true;
  }

  bool Resolve(size_t w, std::string_view op, size_t p, Operand& operand) {
    const uint32_t id = words[w].id;
    if (!variables[id].declared) {
      const Word_info& info = Info_at(w);
      if (Is_integer(info)) {
        operand.type = Type_name::int_type;
        operand.value = Is_small_integer(info) ? Integer_value(Small_value(info)) : Some(Known::some_integer);
      } else {
        operand.type = Type_name::str_type;
        operand.value = Text_value(std::string(Text_at(w)));
      }
      return true;
    }
    const Variable& v = variables[id];
    operand.type = v.type;
    if (v.type != Type_name::int_type) {
      operand.value = v.value.known == Known::text ? v.value : Some_text(Length_of(v.value), v.value.read);
      return true;
    }
    return Convert(v.value, op, p, operand.value, true);
  }

  bool Integer_op(Operator op, const Abstract& a, const Abstract& b, size_t p, Abstract& result) {
    if (op == Operator::divide) {
      if (b.known == Known::integer && b.n == 0) {
        End(p, "/: division by zero", "the right operand counts as 0");
        return false;
      }
      if (a.known == Known::integer && b.known == Known::integer) {
        result.known = Known::fraction;
        result.f = static_cast<double>(a.n) / static_cast<double>(b.n);
      } else {
        result = Some(Known::some);
      }
      return true;
    }
    if (a.known != Known::integer || b.known != Known::integer) {
      result = Some(Known::some_integer);
      return true;
    }
    int64_t r;
    result = Small_result(op, a.n, b.n, r) ? Integer_value(r) : Some(Known::some_integer);
    return true;
  }

  bool Text_by_count(Operator op, const Abstract& a, const Abstract& count, size_t p, std::string_view op_text,
                     Abstract& result) {
    const int64_t k = Length_of(a);
    if (count.known != Known::integer) {
      result = Some_text(-1, a.read || count.read);
      return true;
    }
    const int64_t n = count.n;
    const bool whole = a.known == Known::text;
    const auto Cut = [&](int64_t from, int64_t size) {
      if (!whole) return Some_text(size, a.read);
      const size_t length = static_cast<size_t>(k);
      const size_t start = Offset_of_code_point(a.text, length, static_cast<size_t>(from));
      const size_t stop = Offset_of_code_point(a.text, length, static_cast<size_t>(from + size));
      return Text_value(a.text.substr(start, stop - start));
    };
    switch (op) {
      case Operator::plus:
        if (n <= 0) return result = a, true;
        if ((whole && a.text.size() + static_cast<uint64_t>(n) > max_text_bytes) ||
            (k >= 0 && static_cast<uint64_t>(k) + static_cast<uint64_t>(n) > max_text_bytes)) {
          End(p, std::string(op_text) + ": result is too large");
          return false;
        }
        if (whole && a.text.size() + static_cast<uint64_t>(n) <= kept_text_bytes)
          result = Text_value(a.text + std::string(static_cast<size_t>(n), ' '));
        else result = Some_text(k < 0 ? -1 : k + n, a.read);
        return true;
      case Operator::minus:
        if (n < 0) return result = a, true;
        if (k < 0) return result = Some_text(-1, a.read), true;
        result = k > n ? Cut(0, k - n) : Text_value({});
        return true;
      case Operator::times:
        if (n <= 0) return result = Text_value({}), true;
        // A text holds at least a byte for each character.
        if ((whole && !a.text.empty() && static_cast<uint64_t>(n) > max_text_bytes / a.text.size()) ||
            (k > 0 && static_cast<uint64_t>(n) > max_text_bytes / static_cast<uint64_t>(k))) {
          End(p, std::string(op_text) + ": result is too large");
          return false;
        }
        if (whole && a.text.size() * static_cast<uint64_t>(n) <= kept_text_bytes) {
          std::string repeated;
          for (int64_t i = 0; i < n; ++i) repeated += a.text;
          result = Text_value(std::move(repeated));
        } else {
          result = Some_text(k < 0 || k > std::numeric_limits<int64_t>::max() / n ? -1 : k * n, a.read);
        }
        return true;
      case Operator::divide:
        if (k < 0) return result = Some_text(-1, a.read), true;
        if (n < 0) return result = n <= -k ? a : Cut(k + n, -n), true;
        if (k > n) return result = Cut(n, k - n), true;
        End(p, "/: _shyan_ variable is too short",
            "the text holds " + std::to_string(k) + (k == 1 ? " character" : " characters") + "; / " +
                std::to_string(n) + " needs at least " + std::to_string(n + 1));
        return false;
    }
    return false;  // not reached: every operator is above
  }

  bool Two_texts(Operator op, const Abstract& a, const Abstract& b, size_t p, std::string_view op_text,
                 Abstract& result) {
    if (op == Operator::divide || op == Operator::minus) {
      End(p, op == Operator::divide ? "/ Killer Bee" : std::string(op_text), Quoted(op_text) + " takes no text on the right of a text");
      return false;
    }
    const bool whole = a.known == Known::text && b.known == Known::text;
    const int64_t ka = Length_of(a), kb = Length_of(b);
    if (op == Operator::plus) {
      if (whole && a.text.size() + b.text.size() > max_text_bytes) {
        End(p, std::string(op_text) + ": result is too large");
        return false;
      }
      result = whole ? Text_value(a.text + b.text) : Some_text(ka < 0 || kb < 0 ? -1 : ka + kb, a.read || b.read);
      return true;
    }
    if (kb < 0) return result = Some_text(-1, true), true;
    Abstract count = Integer_value(kb);
    return Text_by_count(Operator::times, a, count, p, op_text, result);
  }

  void Operation(const Statement_shape& shape) {
    const size_t p = shape.position;
    const std::string_view op_text = Text_at(p);
    if (!shape.complete) return End(p, std::string(op_text) + ": missing right operand",
                                    Quoted(op_text) + " is the last word: it needs a word on its right");
    const Operator op = Operator_of(Kind_of(words[p]));
    const size_t left = Left_word_of(shape), right = Right_word_of(shape);
    Operand a, b;
    if (!Resolve(left, op_text, p, a) || !Resolve(right, op_text, p, b)) return;
    const uint32_t right_id = words[right].id;
    if (!variables[right_id].declared) {
      const std::string_view text = Text_at(right);
      if (declared_somewhere[right_id] && b.type == Type_name::str_type)
        Warn_once(right, 4, Quoted(text) + " is not a variable yet (it is declared only later), so it counts as the text " +
                                Quoted(text));
      else if (Looks_like_decimal(text) && (a.type == Type_name::int_type || op == Operator::times || op == Operator::minus))
        Warn_once(right, 4, Quoted(text) + " is no integer: it counts as a text of " +
                                std::to_string(Count_code_points(text)) + " characters");
    }
    Abstract result;
    bool fine;
    if (a.type == Type_name::int_type && b.type != Type_name::arr_type) {
      Abstract count = b.value;
      if (b.type == Type_name::str_type) count = Length_of(b.value) >= 0 ? Integer_value(Length_of(b.value)) : Some(Known::some_integer);
      fine = Integer_op(op, a.value, count, p, result);
    } else if (a.type == Type_name::str_type && b.type == Type_name::int_type) {
      fine = Text_by_count(op, a.value, b.value, p, op_text, result);
    } else if (a.type == Type_name::str_type && b.type == Type_name::str_type) {
      fine = Two_texts(op, a.value, b.value, p, op_text, result);
    } else {
      End(p, op == Operator::divide ? "/ Killer Bee" : std::string(op_text), Quoted(op_text) + " takes no arr");
      return;
    }
    if (!fine) return;
    const uint32_t left_id = words[left].id;
    if (!variables[left_id].declared) {
      const std::string_view text = Text_at(left);
      return End(p, std::string(op_text) + ": " + std::string(text) + " is not a variable",
                 Quoted(text) + " is not a variable" + Declared_later(left_id) + ", so " + Quoted(op_text) +
                     " has nowhere to store its result" + Suggest_name(text));
    }
    Store(left_id, std::move(result));
  }

  void Store(uint32_t id, Abstract value) {
    variables[id].value = std::move(value);
    stored.push_back(id);
  }

  // ---- the statements ----

  void Declaration(const Statement_shape& shape) {
    const size_t p = shape.position;
    if (!shape.complete) return End(p, std::string(Text_at(p)) + ": missing value",
                                    Quoted(Text_at(p)) + " needs a name, `=` and a value: the script ends first");
    const uint32_t id = words[p + 1].id;
    Variable& v = variables[id];
    if (!v.declared) ++names;
    v.declared = true;
    const Word_kind kind = Kind_of(words[p]);
    v.type = kind == Word_kind::yan ? Type_name::int_type
             : kind == Word_kind::shyan ? Type_name::str_type
                                        : Type_name::arr_type;
    Store(id, Text_value(std::string(Text_at(p + 3))));
  }

  void Print(const Statement_shape& shape) {
    const size_t p = shape.position;
    if (!shape.complete) return End(p, "owo", "`owo` is the last word: it has nothing to print");
    if (Is_parenthesised(Info_at(p + 1)) || variables[words[p + 1].id].declared) return;
    const std::string_view text = Text_at(p + 1);
    std::string why = Quoted(text) + " is neither a variable" + Declared_later(words[p + 1].id) +
                      " nor a parenthesised word";
    if (text.starts_with("(") && !text.ends_with(")"))
      why += " (a parenthesised word holds no white space: write `_` for a space)";
    End(p, "owo", why + Suggest_name(text));
  }

  void Read(const Statement_shape& shape) {
    const size_t p = shape.position;
    const auto [seen, fresh] = read_forms.emplace(p, shape.read);
    if (!fresh && seen->second != shape.read)
      Warn_once(p, 8, "this `uwu` takes other words on a later pass, as " + Quoted(Text_at(p + 1)) +
                          " became a variable in between");
    switch (shape.read) {
      case Read_form::pause:
        if (p + 1 < words.size() && declared_somewhere[words[p + 1].id])
          Warn_once(p + 1, 4, Quoted(Text_at(p + 1)) + " is not a variable yet (it is declared only later): this "
                                                      "`uwu` reads a line and drops it");
        return;
      case Read_form::raw: return Store(words[p + 1].id, Some_text(-1, true));
      case Read_form::prompt: {
        const uint32_t id = words[p + 1].id;
        switch (variables[id].type) {
          case Type_name::str_type: return Store(id, Some_text(-1, true));
          case Type_name::int_type: return Store(id, Some(Known::some_integer, true));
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
      End(p, "_Qo_: no _Glorp_ is open", "no `_Glorp_` is open: each one before is closed");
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
      // stored is known no more.
      for (size_t i = open.log_start; i < stored.size(); ++i) {
        Variable& v = variables[stored[i]];
        v.value = v.type == Type_name::int_type ? Some(Known::some, v.value.read) : Some_text(-1, v.value.read);
      }
      return p + 1;
    }
    exact_budget -= std::min(exact_budget, pass);
    ignors.push_back({p, ++serial});
    return open.position + 1;
  }

  void Run() {
    const size_t count = words.size();
    step_budget = 64 * uint64_t{count} + 100000;
    exact_budget = 16 * uint64_t{count} + 10000;
    const auto Is_var = [this](uint32_t id) { return variables[id].declared; };
    size_t p = 0;
    while (!ended) {
      const size_t next = Next_statement_start(words, p);
      for (size_t i = p; i < next; ++i) Passed_over(i);
      p = next;
      if (p >= count) break;
      if (++steps > step_budget) {
        Add(p, false, "the check stops here: the run takes more than " + std::to_string(step_budget) +
                          " steps to this point; what follows is not checked");
        return;
      }
      const Statement_shape shape = Shape_at(words, dictionary, p, Is_var);
      size_t to = shape.end;
      switch (shape.kind) {
        case Statement_kind::declaration: Declaration(shape); break;
        case Statement_kind::print: Print(shape); break;
        case Statement_kind::read: Read(shape); break;
        case Statement_kind::repeat_start:
          loops.push_back({p, ++serial, names, ignors.size(), ignors.empty() ? 0 : ignors.back().serial,
                           stored.size(), steps});
          break;
        case Statement_kind::repeat_end: to = Repeat_end(p); break;
        case Statement_kind::wow: End(p, "_wow_: go read docs u clown", "`_wow_` always ends the run"); break;
        case Statement_kind::operation: Operation(shape); break;
        case Statement_kind::none: break;  // the walk stops only at statements
      }
      if (ended) {
        const size_t after = std::max(shape.end, p + 1);
        if (after < count) {
          const size_t left = count - after;
          Add(after, false, (left == 1 ? std::string("this word never runs") : "the " + std::to_string(left) +
                                " words from here on never run") + ", as the run ends before; intended if " + (left == 1 ? std::string("it is only a note") : "they are only notes"));
        }
        return;
      }
      p = to;
    }
    for (const Open_repeat& open : loops)
      Warn_once(open.position, 16, "this `_Glorp_` is closed by no `_Qo_`, so it has no effect");
  }
};

Walk Walked(const Word_list& words, const Word_dictionary& dictionary, size_t first_word) {
  Walk walk{.words = words, .dictionary = dictionary, .first_word = first_word, .findings = {}, .variables = {},
            .declared_somewhere = {}, .loops = {}, .ignors = {}, .stored = {},
            .noted = {}, .read_forms = {}, .error_line = {}};
  const size_t ids = dictionary.infos.size();
  walk.variables.resize(ids);
  walk.declared_somewhere.assign(ids, false);
  walk.noted.assign(words.size(), 0);
  for (size_t p = 0; p < words.size(); ++p)
    if (Kind_of(words[p]) <= Word_kind::cheh && Starts_statement(words, p) && p + 1 < words.size())
      walk.declared_somewhere[words[p + 1].id] = true;
  walk.Run();
  std::stable_sort(walk.findings.begin(), walk.findings.end(),
                   [](const Finding& a, const Finding& b) { return a.index < b.index; });
  return walk;
}

}  // namespace

std::vector<Finding> Check_words(const Word_list& words, const Word_dictionary& dictionary, size_t first_word) {
  return Walked(words, dictionary, first_word).findings;
}

bool Check_finds_error(const Word_list& words, const Word_dictionary& dictionary, size_t position,
                       std::string_view error_line) {
  const Walk walk = Walked(words, dictionary, 0);
  return walk.ended && walk.error_position == position && walk.error_line == error_line;
}

int Check_scripts(const std::vector<Script_source>& scripts) {
  const size_t width = isatty(1) ? Terminal_columns(1) : 0;
  // Error lines of scripts that cannot be loaded go to standard error.
  Open_check_console();
  int status = 0;
  for (const Script_source& source : scripts) {
    const std::string& path = source.path;
    std::string report;
    const int loaded = With_loaded_script(source, [&](std::string_view script) {
      // A first line "#!..." names the interpreter for the system: its
      // words are passed over, and none of them is a finding.
      const size_t first = script.starts_with("#!") ? Count_words(script.substr(0, script.find('\n'))) : 0;
      const std::vector<Finding> findings = Check_words(file_words, word_dictionary, first);
      std::vector<size_t> indices;
      for (const Finding& finding : findings) indices.push_back(finding.index);
      const std::vector<size_t> offsets = Word_offsets(script, indices);
      Line_cursor cursor{script};
      for (size_t i = 0; i < findings.size(); ++i)
        report += Place_note(path, cursor, offsets[i],
                             (findings[i].error ? "error: " : "warning: ") + findings[i].message, width);
      if (!findings.empty()) status = std::max(status, 1);
    });
    if (loaded != 0) status = 2;
    // A report cut short is no report: its findings are not all told.
    if (!Write_report(report)) return 2;
  }
  return status;
}
