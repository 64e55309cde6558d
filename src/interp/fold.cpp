// Repeat stretches in closed form: reading a stretch's records into the
// effect of its passes, and making that effect at once.
//
// A stretch folds when, from the moment its "_Glorp_" is reached, the
// plain run would step through it alike on every pass and could not fail:
// - its "_Glorp_"s and "_Qo_"s nest properly along the records the run
//   steps through, and the "_Qo_" the run is to pass over next (the top of
//   ignors) is not among them, so each "_Qo_" closes the "_Glorp_" it
//   nests with, sends back once and is passed over once;
// - it declares nothing and reads nothing, so no word becomes a name and
//   every pass runs the same records;
// - each other statement prints a parenthesised word, a variable that
//   the stretch does not change, or an int variable holding a small
//   integer in its decimal form that the stretch moves by sums alone (its
//   value at a print is its value at the start of the pass there, plus
//   the sums of the pass up to the print), or updates an int variable
//   that holds a small integer by a constant (a number, a text's length,
//   or a variable the stretch does not change): by additions and
//   subtractions whose every partial result stays within 64 bits, or by
//   products alone, whose last result is within the limit on an integer's
//   size and the memory left;
// - the repeat stacks have room for its depth.
// Output that prints no changing value is written from blocks built once;
// one that does is written pass by pass, each value formatted straight
// into the output buffer, the blocks of the stretches inside that print
// none as they are.
// Anything else, and a stretch whose folding would take memory the budget
// may lack, runs as usual: the run then reaches the stretches inside it,
// which may fold in their turn.
#include "interp/fold.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "arith/fraction.h"
#include "arith/integer.h"
#include "interp/operation.h"
#include "base/budget.h"
#include "base/fail.h"
#include "base/limits.h"
#include "interp/output.h"
#include "interp/repeat.h"
#include "interp/run_state.h"

const bool fold_stretches = std::getenv("GLORP_NO_FOLD") == nullptr;

namespace {

constexpr std::string_view marker_line = "33333333333333\n";

// Deeper nests are run as usual: their pass counts outgrow 64 bits.
constexpr int max_fold_depth = 60;
// A stretch's output up to this size is written from one block, built once.
constexpr uint64_t block_bytes = uint64_t{1} << 20;
// The blocks kept at once, in bytes.
constexpr uint64_t max_kept_blocks = uint64_t{64} << 20;
// Memory a fold keeps free beside what it builds.
constexpr uint64_t fold_room = uint64_t{1} << 20;

__extension__ typedef __int128 Wide;
// Partial sums beyond this are refused before they could overflow.
constexpr Wide wide_bound = Wide{1} << 100;

// What a run of statements does to one int variable: additions and
// subtractions (the sum and the least and greatest partial sums, from
// the empty prefix on), or products (how many times each factor).
struct Change {
  bool added = false, multiplied = false;
  Wide sum = 0, low = 0, high = 0;
  std::map<int64_t, uint64_t> factors;  // factor -> times, never 1
};

// After a, b: partial sums of b start from a's sum.
bool Follow(Change& a, const Change& b) {
  a.added |= b.added;
  a.multiplied |= b.multiplied;
  if (a.added && a.multiplied) return false;
  a.low = std::min(a.low, a.sum + b.low);
  a.high = std::max(a.high, a.sum + b.high);
  a.sum += b.sum;
  for (const auto& [factor, times] : b.factors) {
    uint64_t& t = a.factors[factor];
    if (__builtin_add_overflow(t, times, &t)) return false;
  }
  return a.low > -wide_bound && a.high < wide_bound;
}

// A str variable's text along a pass, as the first characters of the
// text it held when the stretch was reached and what was added after them.
struct Text_state {
  uint64_t kept = 0;    // characters of the text at the start
  std::string added;    // bytes after them
  uint64_t added_length = 0;  // characters of added
  bool operator==(const Text_state&) const = default;
};

// Texts may change only so far from the start, and may add this much.
constexpr uint64_t max_added_bytes = 4096;

// Sums along a pass, by slot: from the pass's start to a point in it.
using Offsets = std::vector<std::pair<uint32_t, Wide>>;

// A piece of a stretch's output: bytes, the output of a stretch inside,
// or the line of an int variable the stretch moves (its counter number
// once read), at an offset from its value at the start of the pass.
struct Piece {
  std::string_view bytes = {};
  int stretch = -1;
  int64_t slot = -1;
  uint64_t offset = 0;  // modulo 2^64: every value printed fits in 64 bits
};

struct Stretch {
  std::vector<Piece> body;  // what one pass writes, before its marker line
  uint64_t size = 0;        // bytes of the whole stretch's output: two passes and the marker
  std::string block;        // the output, once built, when it is at most block_bytes
  Offsets step;             // what one pass adds, by slot
  // Set when it prints a value that changes, itself or inside: its output
  // is then written pass by pass from the values, never from a block.
  bool counted = false;
  std::vector<uint64_t> steps;  // by counter, modulo 2^64
  std::vector<uint64_t> start;  // by counter: the values at the start of a pass
  // Not 0 for one that prints counters and holds no stretch: the most
  // bytes of its output, written into room made once.
  uint64_t room = 0;
  // Inside another: the sums of the pass around it before it, by slot
  // printed inside, then by counter.
  Offsets at;
  std::vector<uint64_t> before;
};

// What a stretch, read from its records, does.
struct Stretch_reading {
  std::vector<Stretch> stretches;  // the outer one first
  std::unordered_map<uint32_t, Change> changes;  // by slot
  std::vector<uint32_t> kept;                    // slots read, which must not change
  std::vector<uint32_t> counted;                 // int slots printed, which may change
  std::deque<std::string> shown;                 // small integers' digits, printed
  std::unordered_map<uint32_t, Text_state> texts;  // str variables changed, as they are now
  uint64_t text_bytes = 0;  // the most bytes a changed text reaches, at most
  int depth = 0;
  uint64_t kept_bytes = 0;  // of the blocks built
  // Refused for what cannot change on a later arrival: a statement that
  // never folds (a read, a declaration, an error, the general operation,
  // the end before the stretch closes), a nest too deep, or a value
  // printed or read that the stretch itself changes.
  bool refused_for_good = false;
};

// Handlers that rest on a word naming no variable: made again, as the
// statement loop does, once a new name is declared.
bool Rests_on_names(Handler h) {
  switch (h) {
    case Handler::print_none:
    case Handler::read_pause:
    case Handler::add_count:
    case Handler::subtract_count:
    case Handler::multiply_count:
    case Handler::divide_count:
    case Handler::append_word:
    case Handler::subtract_length: return true;
    default: return false;
  }
}

// Record i as the statement loop would run it now.
const Statement& Settled(uint32_t i) {
  const Statement& s = statements.records[i];
  if (s.handler == Handler::undecoded || (Rests_on_names(s.handler) && s.epoch != names_epoch)) Decode(i);
  return statements.records[i];
}

// The int value of the variable at slot as a small integer, when the
// statement loop would take it as one: its own, or a number word's that
// names no variable.
bool Small_held(uint32_t slot, int64_t& out) {
  const Value& v = memory.values[slot];
  if (v.kind == Value_kind::small) {
    out = Small_of(v);
    return true;
  }
  return v.kind == Value_kind::number_word && Small_variable_operand(v, static_cast<int32_t>(slot), out, Number_kinds());
}

// The display form of a value that the stretch leaves alone, or false
// for the forms that are not folded.
bool Shown(const Value& v, Stretch_reading& r, std::string_view& bytes) {
  switch (v.kind) {
    case Value_kind::small: {
      char digits[max_small_decimal + 8];
      r.shown.emplace_back(digits, static_cast<size_t>(Write_small_decimal(digits, Small_of(v)) - digits));
      bytes = r.shown.back();
      return true;
    }
    case Value_kind::word:
    case Value_kind::number_word: bytes = Word_bytes(word_dictionary, word_dictionary.infos[Word_of(v)]); return true;
    case Value_kind::text: bytes = Text_bytes(Cell_of(v).text); return true;
    case Value_kind::fraction: {
      std::string shown;
      Append_fraction(shown, Fraction_of(v));
      r.shown.push_back(std::move(shown));
      bytes = r.shown.back();
      return true;
    }
    case Value_kind::big: {
      // Only digits made before: making them takes memory that the plain
      // run takes only at the print, which it may not reach.
      const Big_integer& big = Big_of(v);
      if (big.digits.empty()) return false;
      bytes = big.digits;
      return true;
    }
  }
  return false;
}

// Whether the int variable at slot holds a small integer that it prints
// in its decimal form: its own, or a number word written so ("7", not
// "007"), which the first update makes its number.
bool Shown_as_its_number(uint32_t slot) {
  int64_t held;
  if (memory.types[slot] != Type_name::int_type || !Small_held(slot, held)) return false;
  const Value& v = memory.values[slot];
  if (v.kind == Value_kind::small) return true;
  char digits[max_small_decimal + 8];
  const std::string_view decimal(digits, static_cast<size_t>(Write_small_decimal(digits, held) - digits));
  return Word_bytes(word_dictionary, word_dictionary.infos[Word_of(v)]) == decimal;
}

// One statement's change to the int variable at slot by the constant b,
// after those of pass. A product by 1 adds nothing; a big integer is only
// multiplied.
bool Update(Change& pass, uint32_t slot, Operator op, int64_t b) {
  const bool big = memory.values[slot].kind == Value_kind::big;
  if (int64_t held; !big && !Small_held(slot, held)) return false;
  if (big && (op != Operator::times || b == 1)) return false;
  Change c;
  if (op == Operator::times && b != 1) {
    if (b == 0) return false;  // the value's last size would not be its largest
    c.multiplied = true;
    c.factors[b] = 1;
  } else {
    c.added = true;
    c.sum = op == Operator::plus ? Wide{b} : op == Operator::minus ? -Wide{b} : 0;
    c.low = std::min<Wide>(0, c.sum);
    c.high = std::max<Wide>(0, c.sum);
  }
  return Follow(pass, c);
}

// The text that a str variable holds: its bytes and characters.
bool Held_text(uint32_t slot, std::string_view& bytes, uint64_t& length) {
  const Value& v = memory.values[slot];
  if (Holds_word(v)) {
    const Word_info& info = word_dictionary.infos[Word_of(v)];
    bytes = Word_bytes(word_dictionary, info);
    length = Length_of(info);
    return true;
  }
  if (v.kind != Value_kind::text) return false;
  bytes = Text_bytes(Cell_of(v).text);
  length = Cell_of(v).text.length;
  return true;
}

// A text statement on the str variable at slot: spaces added (pad), the
// characters of the last `cut` removed, or bytes of `length` characters
// appended. A cut that would leave nothing, or one past what the fold
// keeps track of, is not folded; nor is a text past the size limit.
bool Change_text(Stretch_reading& r, uint32_t slot, int64_t pad, int64_t cut, std::string_view append, uint64_t length) {
  if (memory.types[slot] != Type_name::str_type) return false;
  std::string_view bytes = {};
  uint64_t start_length;
  if (!Held_text(slot, bytes, start_length)) return false;
  auto [at, fresh] = r.texts.try_emplace(slot);
  Text_state& t = at->second;
  if (fresh) t.kept = start_length;
  if (pad > 0) {
    t.added.append(static_cast<size_t>(std::min<int64_t>(pad, max_added_bytes + 1)), ' ');
    t.added_length += static_cast<uint64_t>(pad);
  }
  if (!append.empty()) {
    t.added += append;
    t.added_length += length;
  }
  if (cut > 0) {
    auto n = static_cast<uint64_t>(cut);
    if (t.kept + t.added_length <= n) return false;
    for (; n > 0 && t.added_length > 0; --n, --t.added_length) {
      size_t end = t.added.size() - 1;
      while (end > 0 && (static_cast<unsigned char>(t.added[end]) & 0xC0) == 0x80) --end;
      t.added.resize(end);
    }
    t.kept -= n;
  }
  if (t.added.size() > max_added_bytes) return false;
  const uint64_t size = bytes.size() + t.added.size();
  r.text_bytes = std::max(r.text_bytes, size);
  return size <= max_text_bytes;
}

// Reads the stretch whose body starts at record first, at nesting depth
// depth, into r.stretches[index]: its pieces and, into pass, what one
// pass does by slot. Sets closer to its "_Qo_" record. False when the
// stretch does not fold.
bool Read_stretch(Stretch_reading& r, int index, uint32_t first, int depth, uint32_t& closer,
                  std::unordered_map<uint32_t, Change>& pass) {
  if (depth > max_fold_depth) {
    r.refused_for_good = true;
    return false;
  }
  r.depth = std::max(r.depth, depth);
  const auto Add = [&](std::string_view bytes) {
    r.stretches[index].body.push_back(Piece{bytes});
    return true;
  };
  // An int variable's change, or a str variable's.
  const auto Change_by = [&](uint32_t slot, Operator op, int64_t b) {
    if (memory.types[slot] == Type_name::str_type) {
      if (op == Operator::plus) return Change_text(r, slot, b, 0, {}, 0);
      if (op == Operator::minus) return Change_text(r, slot, 0, b, {}, 0);
      return false;
    }
    return Update(pass[slot], slot, op, b);
  };
  // Every pass of this stretch must start from the texts it started from.
  const auto texts_at_start = r.texts;
  for (uint32_t i = first;;) {
    const Statement s = Settled(i);
    int64_t b = 0;
    bool ok = true;
    // A marker in any of its forms.
    const Handler h = Is_repeat_start(s.handler) ? Handler::repeat_start
                      : Is_repeat_end(s.handler) ? Handler::repeat_end
                                                 : s.handler;
    switch (h) {
      case Handler::repeat_end:
        closer = i;
        for (const auto& [slot, change] : pass) r.stretches[index].step.emplace_back(slot, change.sum);
        for (const auto& [slot, now] : r.texts) {
          const auto before = texts_at_start.find(slot);
          if (before != texts_at_start.end() ? !(now == before->second) : !now.added.empty() || now.added_length != 0)
            return false;
          if (before == texts_at_start.end()) {
            std::string_view bytes;
            uint64_t length = 0;
            Held_text(slot, bytes, length);
            if (now.kept != length) return false;
          }
        }
        return true;
      case Handler::repeat_start: {
        const int inner = static_cast<int>(r.stretches.size());
        r.stretches.emplace_back();
        r.stretches[index].body.push_back(Piece{.stretch = inner});
        std::unordered_map<uint32_t, Change> inner_pass;
        uint32_t inner_closer = 0;
        const size_t counted_before = r.counted.size();
        if (!Read_stretch(r, inner, s.next, depth + 1, inner_closer, inner_pass)) return false;
        // Where the values printed inside it start from.
        for (size_t k = counted_before; k < r.counted.size(); ++k) {
          const auto found = pass.find(r.counted[k]);
          r.stretches[static_cast<size_t>(inner)].at.emplace_back(r.counted[k], found != pass.end() ? found->second.sum : 0);
        }
        // The inner stretch runs its body twice on each pass of this one.
        for (auto& [slot, change] : inner_pass) {
          Change twice = change;
          if (!Follow(twice, change) || !Follow(pass[slot], twice)) return false;
        }
        i = statements.records[inner_closer].next;
        continue;
      }
      case Handler::print_text: {
        const std::string_view word = Word_bytes(word_dictionary, word_dictionary.infos[s.a]);
        ok = Add(word.substr(1, word.size() - 2)) && Add("\n");
        break;
      }
      case Handler::print_variable: {
        if (Shown_as_its_number(s.a)) {
          // Its value here, which this stretch may move.
          const auto found = pass.find(s.a);
          const Wide offset = found != pass.end() ? found->second.sum : 0;
          r.stretches[index].body.push_back(Piece{.slot = s.a, .offset = static_cast<uint64_t>(offset)});
          r.counted.push_back(s.a);
          break;
        }
        std::string_view bytes;
        ok = Shown(memory.values[s.a], r, bytes) && Add(bytes) && Add("\n");
        r.kept.push_back(s.a);
        break;
      }
      case Handler::add_count: ok = Change_by(s.a, Operator::plus, s.b); break;
      case Handler::subtract_count: ok = Change_by(s.a, Operator::minus, s.b); break;
      case Handler::subtract_length:
        // A str minus a text is an error.
        ok = memory.types[s.a] != Type_name::str_type && Change_by(s.a, Operator::minus, s.b);
        break;
      case Handler::multiply_count: ok = Change_by(s.a, Operator::times, s.b); break;
      case Handler::append_word: {
        const Word_info& info = word_dictionary.infos[static_cast<uint32_t>(s.b)];
        ok = memory.types[s.a] == Type_name::str_type
                 ? Change_text(r, s.a, 0, 0, Word_bytes(word_dictionary, info), Length_of(info))
                 : Change_by(s.a, Operator::plus, Length_of(info));
        break;
      }
      case Handler::add_variable:
      case Handler::subtract_variable:
      case Handler::multiply_variable: {
        const auto right = static_cast<uint32_t>(s.b);
        r.kept.push_back(right);
        // A str takes a count only from an int that holds one: another
        // str is appended.
        if (memory.types[s.a] == Type_name::str_type && memory.values[right].kind != Value_kind::small) return false;
        ok = Small_variable_operand(memory.values[right], s.b, b, Number_kinds()) &&
             Change_by(s.a, s.handler == Handler::add_variable        ? Operator::plus
                            : s.handler == Handler::subtract_variable ? Operator::minus
                                                                      : Operator::times,
                       b);
        break;
      }
      case Handler::print_none: return false;  // a later name may make it print
      default:
        // Reads, declarations, errors, the general operation, the end:
        // records that stay what they are, on any arrival.
        r.refused_for_good = true;
        return false;
    }
    if (!ok) return false;
    i = s.next;
  }
}

// The bytes of stretch k's output, and of one pass of it, saturated.
uint64_t Sized(Stretch_reading& r, int k) {
  Stretch& st = r.stretches[static_cast<size_t>(k)];
  uint64_t pass = 0;
  for (const Piece& p : st.body) {
    const uint64_t n = p.stretch >= 0 ? Sized(r, p.stretch) : p.bytes.size();
    if (__builtin_add_overflow(pass, n, &pass)) pass = UINT64_MAX;
  }
  uint64_t size;
  if (__builtin_mul_overflow(pass, 2, &size) || __builtin_add_overflow(size, marker_line.size(), &size)) size = UINT64_MAX;
  return st.size = size;
}

void Write_stretch(Stretch_reading& r, int k);

void Write_pass(Stretch_reading& r, int k) {
  for (const Piece& p : r.stretches[static_cast<size_t>(k)].body) {
    if (p.stretch >= 0) Write_stretch(r, p.stretch);
    else Write_output(console, p.bytes);
  }
}

// Appends stretch k's output to out.
void Build(Stretch_reading& r, int k, std::string& out) {
  const Stretch& st = r.stretches[static_cast<size_t>(k)];
  const size_t start = out.size();
  for (const Piece& p : st.body) {
    if (p.stretch >= 0) {
      const Stretch& inner = r.stretches[static_cast<size_t>(p.stretch)];
      if (!inner.block.empty()) out += inner.block;
      else Build(r, p.stretch, out);
    } else {
      out += p.bytes;
    }
  }
  const size_t pass = out.size() - start;
  out += marker_line;
  out.append(out, start, pass);
}

// Writes stretch k's output: from its block when it is small enough (built
// the first time while the budget has room for it), else pass by pass.
void Write_stretch(Stretch_reading& r, int k) {
  Stretch& st = r.stretches[static_cast<size_t>(k)];
  if (st.size <= block_bytes) {
    if (st.block.empty() && r.kept_bytes + st.size <= max_kept_blocks && Budget_allows(2 * st.size + fold_room)) {
      try {
        st.block.reserve(st.size);
        Build(r, k, st.block);
        r.kept_bytes += st.size;
      } catch (const std::bad_alloc&) {
        st.block = std::string();  // written pass by pass instead
      }
    }
    if (!st.block.empty()) return Write_output(console, st.block);
  }
  Write_pass(r, k);
  Write_output(console, marker_line);
  Write_pass(r, k);
}

// The int variables printed that the stretch moves, numbered in order.
using Counters = std::unordered_map<uint32_t, size_t>;

// Sets the prints of stretch k and those inside it: a counter's number, or
// the fixed line of a variable the stretch leaves alone.
void Place_counters(Stretch_reading& r, int k, const Counters& counters) {
  Stretch& st = r.stretches[static_cast<size_t>(k)];
  const auto By_counter = [&](const Offsets& sums) {
    std::vector<uint64_t> out(counters.size(), 0);
    for (const auto& [slot, sum] : sums)
      if (const auto found = counters.find(slot); found != counters.end()) out[found->second] = static_cast<uint64_t>(sum);
    return out;
  };
  for (Piece& p : st.body) {
    if (p.stretch >= 0) {
      Place_counters(r, p.stretch, counters);
      if (Stretch& inner = r.stretches[static_cast<size_t>(p.stretch)]; inner.counted) {
        st.counted = true;
        inner.before = By_counter(inner.at);
      }
    } else if (p.slot >= 0) {
      const auto found = counters.find(static_cast<uint32_t>(p.slot));
      if (found != counters.end()) {
        st.counted = true;
        p.slot = static_cast<int64_t>(found->second);
        continue;
      }
      int64_t held = 0;
      Small_held(static_cast<uint32_t>(p.slot), held);
      char digits[max_small_decimal + 8];
      char* end = Write_small_decimal(digits, held);
      *end++ = '\n';
      r.shown.emplace_back(digits, static_cast<size_t>(end - digits));
      p.bytes = r.shown.back();
      p.slot = -1;
    }
  }
  st.steps = By_counter(st.step);
  st.start.assign(counters.size(), 0);
  uint64_t pass = 0;
  for (const Piece& p : st.body) {
    if (p.stretch >= 0) return;
    pass += p.slot >= 0 ? max_small_decimal + 1 : p.bytes.size();
    if (pass > output_chunk / 8) return;
  }
  if (st.counted) st.room = 2 * pass + marker_line.size();
}

// Writes stretch k's output, which prints counters, from their values at
// its start: pass by pass, each value formatted straight into the output
// buffer. Stops early once the output has failed, which ends the run.
void Write_counted(Stretch_reading& r, int k) {
  Stretch& st = r.stretches[static_cast<size_t>(k)];
  std::vector<uint64_t>& now = st.start;
  if (st.room != 0) {
    if (console.output_failed) return;
    char* at = Output_room(console, st.room);
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) {
        std::memcpy(at, marker_line.data(), marker_line.size());
        at += marker_line.size();
        for (size_t c = 0; c < now.size(); ++c) now[c] += st.steps[c];
      }
      for (const Piece& p : st.body) {
        if (p.slot >= 0) {
          at = Write_small_decimal(at, static_cast<int64_t>(now[static_cast<size_t>(p.slot)] + p.offset));
          *at++ = '\n';
        } else {
          Copy_bytes(at, p.bytes.data(), p.bytes.size());  // an empty text may have no bytes
          at += p.bytes.size();
        }
      }
    }
    return Commit_output(console, at);
  }
  for (int pass = 0; pass < 2; ++pass) {
    if (console.output_failed) return;
    if (pass == 1) {
      Write_output(console, marker_line);
      for (size_t c = 0; c < now.size(); ++c) now[c] += st.steps[c];
    }
    for (const Piece& p : st.body) {
      if (p.slot >= 0) {
        char* end = Write_small_decimal(Output_room(console, max_small_decimal + 1),
                                        static_cast<int64_t>(now[static_cast<size_t>(p.slot)] + p.offset));
        *end++ = '\n';
        Commit_output(console, end);
      } else if (p.stretch < 0) {
        Write_output(console, p.bytes);
      } else if (Stretch& inner = r.stretches[static_cast<size_t>(p.stretch)]; inner.counted) {
        for (size_t c = 0; c < now.size(); ++c) inner.start[c] = now[c] + inner.before[c];
        Write_counted(r, p.stretch);
      } else {
        Write_stretch(r, p.stretch);
      }
    }
  }
}

// The final value of the variable at slot after the stretch's change.
bool Final_value(uint32_t slot, const Change& c, Value& out) {
  if (c.multiplied) {
    Integer start;
    if (memory.values[slot].kind == Value_kind::big) start = Integer_of(memory.values[slot]);
    else if (int64_t held; Small_held(slot, held)) start = Small_integer(held);
    else return false;
    if (Integer_sign(start) == 0) {
      out = Small_integer_value(0);
      return true;
    }
    // Each factor's share of the bits, rounded up: the last value has at
    // most this many, and every earlier one fewer.
    double bits = static_cast<double>(Integer_bits(start));
    for (const auto& [factor, times] : c.factors) {
      const double magnitude = std::fabs(static_cast<double>(factor));
      bits += static_cast<double>(times) * std::log2(magnitude) + 1;
    }
    if (!(bits + 64 < static_cast<double>(max_integer_bits))) return false;
    if (!Budget_allows(static_cast<uint64_t>(bits / 8) * 8 + fold_room)) return false;
    Integer result = start;
    for (const auto& [factor, times] : c.factors)
      result = Integer_multiply(result, Integer_power(Small_integer(factor), times));
    out = Integer_value(std::move(result));
    return true;
  }
  int64_t held;
  if (!Small_held(slot, held)) return false;
  const Wide start = held;
  constexpr Wide least = std::numeric_limits<int64_t>::min(), most = std::numeric_limits<int64_t>::max();
  if (start + c.low < least || start + c.high > most) return false;
  out = Small_integer_value(static_cast<int64_t>(start + c.sum));
  return true;
}

// Set once a fold has begun to change the run state: from there on it
// cannot be refused.
bool committed = false;

bool Fold(uint32_t i, uint32_t& next, Stretch_reading& r) {
  const uint32_t glorp = statements.records[i].position;
  r.stretches.emplace_back();
  std::unordered_map<uint32_t, Change> pass;
  uint32_t closer = 0;
  if (!Read_stretch(r, 0, statements.records[i].next, 1, closer, pass)) return false;
  const uint32_t qo = statements.records[closer].position;
  // The "_Qo_" to be passed over next must not be one of this stretch's,
  // and the stacks must hold the stretch's depth.
  if (!ignors.empty() && ignors.back() >= glorp && ignors.back() <= qo) return false;
  const size_t bound = Repeat_bound();
  if (loops.size() + static_cast<size_t>(r.depth) >= bound || ignors.size() + static_cast<size_t>(r.depth) >= bound)
    return false;
  for (const uint32_t slot : r.kept) {
    if (pass.count(slot) || r.texts.count(slot)) {
      r.refused_for_good = true;
      return false;
    }
  }
  // Prints of int variables that the stretch moves by sums: every value
  // they show lies between the least and the greatest partial sums, which
  // the final values below keep within 64 bits.
  Counters counters;
  for (const uint32_t slot : r.counted) {
    const auto found = pass.find(slot);
    if (found == pass.end()) continue;
    if (found->second.multiplied) {
      r.refused_for_good = true;
      return false;
    }
    counters.try_emplace(slot, counters.size());
  }
  // The texts come back as they were; the plain run grows their buffers
  // on the way, which the budget must have room for.
  if (!r.texts.empty() && !Budget_allows(4 * r.text_bytes + fold_room)) return false;
  // The whole stretch: its body twice.
  std::vector<std::pair<uint32_t, Value>> finals;
  finals.reserve(pass.size());
  for (const auto& [slot, change] : pass) {
    Change twice = change;
    if (!Follow(twice, change)) return false;
    Value v;
    if (!Final_value(slot, twice, v)) return false;
    finals.emplace_back(slot, std::move(v));
  }
  Place_counters(r, 0, counters);
  for (const auto& [slot, c] : counters) {
    int64_t held = 0;
    Small_held(slot, held);
    r.stretches[0].start[c] = static_cast<uint64_t>(held);
  }
  Sized(r, 0);
  // Nothing has changed so far; from here on nothing can fail but the
  // output, which the plain run would write too.
  committed = true;
  for (auto& [slot, v] : finals) memory.values[slot] = std::move(v);
  if (r.stretches[0].counted) Write_counted(r, 0);
  else Write_stretch(r, 0);
  next = statements.records[closer].next;
  return true;
}

}  // namespace

namespace {

// Whether the nest from the "_Glorp_" record i is deeper than a fold takes,
// along records whose width no arrival changes (a read's may): the fold
// then refuses it on every arrival, found without reading its body. False
// where that is not known; records are made only in the table's room, as
// the run would make them on its way.
bool Too_deep_for_good(uint32_t i) {
  int depth = 1;
  for (uint32_t k = statements.records[i].next;;) {
    if (statements.records[k].handler == Handler::undecoded && statements.count == statements.records.size())
      return false;
    const Statement s = Settled(k);
    if (s.handler == Handler::undecoded || s.handler == Handler::end || Is_read(s.handler)) return false;
    if (Is_repeat_start(s.handler) && ++depth > max_fold_depth) return true;
    if (Is_repeat_end(s.handler) && --depth == 0) return false;
    k = s.next;
  }
}

}  // namespace

bool Fold_stretch(uint32_t i, uint32_t& next) {
  // Output that needs a look after every line (a terminal, or a write that
  // failed) is written line by line, as the plain run writes it.
  if (console.output_check) return false;
  bool folded = false;
  committed = false;
  Stretch_reading r;
  try {
    if (Too_deep_for_good(i)) r.refused_for_good = true;
    else folded = Fold(i, next, r);
  } catch (const std::bad_alloc&) {
    // Stretch_reading the stretch took memory the budget lacks: it runs as usual,
    // nothing changed. Memory refused once the fold has begun to write is
    // the statement's, as in the plain run.
    if (committed) throw;
    folded = false;
  }
  if (!folded) {
    Statement& refused = statements.records[i];
    refused.b = std::min<int32_t>(2 * refused.b + 1, 1 << 20);
    refused.a = static_cast<uint32_t>(refused.b);
    // A refusal that cannot change costs later arrivals nothing: the
    // "_Glorp_" is no longer tried.
    if (r.refused_for_good) Stop_trying_the_fold(i);
  }
  return folded;
}
