// Splitting the script into words and interning each distinct word.
#include "startup/words.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "arith/integer_rule.h"
#include "base/limits.h"
#include "base/utf8.h"

// A word's head is read as one load, its first byte in the low bits.
static_assert(std::endian::native == std::endian::little, "word heads assume a little-endian machine");
// Words are placed by 32-bit offsets into the script.
static_assert(max_script_bytes <= UINT32_MAX, "a script's offsets fit in 32 bits");

namespace {

uint64_t Load8(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// The first eight bytes of the word at p (of one byte at least),
// zero-padded. Bytes past the word are loaded (and masked off) only when
// they are still before end.
uint64_t Head_of(const char* p, size_t size, const char* end) {
  const size_t kept = std::min<size_t>(size, 8);
  if (end - p >= 8) return Load8(p) & (~uint64_t{0} >> (64 - 8 * kept));
  uint64_t head = 0;
  std::memcpy(&head, p, kept);
  return head;
}

// Spreads every input bit over the whole result (MurmurHash3's finaliser).
uint64_t Mix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDULL;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ULL;
  return x ^ (x >> 33);
}

constexpr uint64_t size_factor = 0x9E3779B97F4A7C15ULL;

// The hash of a word of up to eight bytes: its head and size are all of it.
uint64_t Short_hash(uint64_t head, size_t size) { return Mix(head ^ (size * size_factor)); }

// The hash of a word longer than eight bytes: the rest of its text counts
// too, read in whole loads (the last one overlapping the one before).
uint64_t Long_hash(uint64_t head, std::string_view text) {
  uint64_t h = head ^ (text.size() * size_factor);
  for (size_t i = 8; i < text.size(); i += 8) {
    h = (h ^ Load8(text.data() + std::min(i, text.size() - 8))) * 0xFF51AFD7ED558CCDULL;
    h ^= h >> 32;
  }
  return Mix(h);
}

// Equality of two texts; short ones are compared in whole loads
// (overlapping, never past either text) instead of a call.
bool Same_text(std::string_view a, std::string_view b) {
  const size_t size = a.size();
  if (size != b.size()) return false;
  if (size > 16) return std::memcmp(a.data(), b.data(), size) == 0;
  if (size >= 8)
    return Load8(a.data()) == Load8(b.data()) && Load8(a.data() + size - 8) == Load8(b.data() + size - 8);
  const auto Load4 = [](const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  };
  if (size >= 4)
    return Load4(a.data()) == Load4(b.data()) && Load4(a.data() + size - 4) == Load4(b.data() + size - 4);
  for (size_t i = 0; i < size; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// A word cut from a text, with what finding it in the table takes.
struct Key {
  std::string_view text;
  uint64_t head;  // its first eight bytes
  uint32_t hash;  // the high half of its hash: what the table keeps of it
};

// The key of a word lying in a buffer that ends at end.
Key Key_of(std::string_view text, const char* end) {
  const uint64_t head = Head_of(text.data(), text.size(), end);
  const uint64_t hash = text.size() <= 8 ? Short_hash(head, text.size()) : Long_hash(head, text);
  return Key{text, head, static_cast<uint32_t>(hash >> 32)};
}

// A slot's tag: the hash's bits above the lowest four, which hold the kind.
constexpr uint32_t kind_bits = 0xF;
static_assert(static_cast<uint32_t>(Word_kind::equals) <= kind_bits, "every kind fits in a tag");

uint32_t Tag_of(uint32_t hash, Word_kind kind) { return (hash & ~kind_bits) | static_cast<uint32_t>(kind); }
Word_kind Kind_of(const Word_slot& slot) { return static_cast<Word_kind>(slot.tag & kind_bits); }
bool Same_hash(const Word_slot& slot, uint32_t hash) { return ((slot.tag ^ hash) & ~kind_bits) == 0; }

// The first slot to look at for a hash (or a tag): its top bits, scaled to
// the table. So words lie in the table about in the order of their hashes.
size_t Home(size_t table_size, uint32_t hash) { return (uint64_t{hash & ~kind_bits} * table_size) >> 32; }

// The first empty slot from the hash's home on.
size_t Free_slot(const std::vector<Word_slot>& table, uint32_t hash) {
  const size_t mask = table.size() - 1;
  size_t i = Home(table.size(), hash);
  while (table[i].id_plus_one != 0) i = (i + 1) & mask;
  return i;
}

// Makes the table four times larger (or makes the first one): few rounds
// of moving every word, and the table stays at most half full. Words lie
// about in the order of their hashes, so the old table is read and the new
// one written front to back.
void Grow_table(std::vector<Word_slot>& table) {
  std::vector<Word_slot> grown(table.empty() ? 1024 : table.size() * 4);
  for (const Word_slot& slot : table)
    if (slot.id_plus_one != 0) grown[Free_slot(grown, slot.tag)] = slot;
  table = std::move(grown);
}

// The keyword or operator that the text is, if any.
Word_kind Keyword_kind(std::string_view text) {
  switch (text.size()) {
    case 1:
      switch (text[0]) {
        case '+': return Word_kind::plus;
        case '-': return Word_kind::minus;
        case '*': return Word_kind::times;
        case '/': return Word_kind::divide;
        case '=': return Word_kind::equals;
        default: return Word_kind::other;
      }
    case 3:
      if (text == "owo") return Word_kind::owo;
      if (text == "uwu") return Word_kind::uwu;
      return Word_kind::other;
    case 4:
      return text == "_Qo_" ? Word_kind::qo : Word_kind::other;
    case 5:
      if (text == "_yan_") return Word_kind::yan;
      if (text == "_wow_") return Word_kind::wow;
      return Word_kind::other;
    case 6:
      return text == "_cheh_" ? Word_kind::cheh : Word_kind::other;
    case 7:
      if (text == "_shyan_") return Word_kind::shyan;
      if (text == "_Glorp_") return Word_kind::glorp;
      return Word_kind::other;
    default:
      return Word_kind::other;
  }
}

// A number written the usual way: an optional sign and one to 18 ASCII
// digits, a value that the integer rule gives as it stands. Other integers
// (other digits, underscores, more digits) take the rule's general path.
bool Is_plain_number(std::string_view text, int64_t& value) {
  const size_t first = !text.empty() && (text[0] == '+' || text[0] == '-');
  if (text.size() == first || text.size() - first > std::min<uint64_t>(18, max_eager_digits)) return false;
  int64_t v = 0;
  for (size_t i = first; i < text.size(); ++i) {
    const auto digit = static_cast<unsigned char>(text[i] - '0');
    if (digit > 9) return false;
    v = v * 10 + digit;
  }
  value = text[0] == '-' ? -v : v;
  return true;
}

// True when a text starting with this byte may be an integer: a sign, an
// ASCII digit, or the lead byte of another script's digit. (A word holds no
// white space, so none can lead it.)
bool May_start_integer(char c) {
  return c == '+' || c == '-' || (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80;
}

// Marks the 64 bytes at p: bit i of space is set when byte i is ASCII
// white space, bit i of leads when it is the lead byte of some non-ASCII
// white space (U+0085 and U+00A0; U+1680; U+2000 and on; U+3000).
void Mark_bytes(const char* p, uint64_t& space, uint64_t& leads) {
  space = 0;
  leads = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time; x <= limit as min(x, limit) == x, unsigned.
  const auto At_most = [](__m128i x, int limit) {
    return _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(static_cast<char>(limit))), x);
  };
  const auto From = [](__m128i x, int first) { return _mm_sub_epi8(x, _mm_set1_epi8(static_cast<char>(first))); };
  for (int k = 0; k < 4; ++k) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    // Tab to carriage return (0x09 to 0x0D), the separators and space (0x1C to 0x20).
    const __m128i ascii = _mm_or_si128(At_most(From(x, 0x09), 4), At_most(From(x, 0x1C), 4));
    // 0xC2, and 0xE1 to 0xE3.
    const __m128i lead = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(0xC2))), At_most(From(x, 0xE1), 2));
    space |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(ascii))} << (16 * k);
    leads |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(lead))} << (16 * k);
  }
#else
  for (size_t i = 0; i < 64; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    space |= uint64_t{Is_ascii_word_space(static_cast<unsigned char>(p[i]))} << i;
    leads |= uint64_t{c == 0xC2 || (c >= 0xE1 && c <= 0xE3)} << i;
  }
#endif
}

// The white space of the 64 bytes at block (or of fewer, from block to end):
// bit i is set when byte i belongs to a white-space character. A non-ASCII
// one can run past the block; its bits beyond go to carry, for the next.
uint64_t Space_mask(const char* block, const char* end, uint64_t& carry) {
  uint64_t space, leads;
  if (end - block >= 64) {
    Mark_bytes(block, space, leads);
  } else {
    // The last block, padded with spaces: past the end counts as white
    // space, which ends the last word.
    char padded[64];
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, block, static_cast<size_t>(end - block));
    Mark_bytes(padded, space, leads);
  }
  space |= carry;
  carry = 0;
  for (; leads != 0; leads &= leads - 1) {
    const auto i = static_cast<size_t>(std::countr_zero(leads));
    const size_t size = Word_space_at(block + i, end);
    if (size == 0) continue;
    const uint64_t bits = (uint64_t{1} << size) - 1;
    space |= bits << i;
    if (i + size > 64) carry = bits >> (64 - i);
  }
  return space;
}

// Calls cut(start, stop) for every word of the text, in order. The text is
// read 64 bytes at a time: the words' starts and ends are the changes
// between white space and the rest in the block's mask.
template <typename Cut>
void For_each_word(std::string_view text, Cut cut) {
  const char* end = text.data() + text.size();
  const char* word = nullptr;  // the start of a word not yet ended
  uint64_t carry = 0;
  uint64_t space_before = 1;   // the text starts as if after white space
  for (const char* block = text.data(); block < end; block += std::min<size_t>(64, end - block)) {
    const uint64_t space = Space_mask(block, end, carry);
    const uint64_t before = (space << 1) | space_before;
    space_before = space >> 63;
    for (uint64_t changes = space ^ before; changes != 0; changes &= changes - 1) {
      const char* at = block + std::countr_zero(changes);
      if (word == nullptr) {
        word = at;
      } else {
        cut(word, at);
        word = nullptr;
      }
    }
  }
  if (word != nullptr) cut(word, end);
}

// The shard of the dictionary that holds the words of this hash: bits of
// it that the place in a shard's table does not depend on.
size_t Shard_of(uint32_t hash, size_t shard_count) { return (hash >> 4) & (shard_count - 1); }

}  // namespace

uint32_t Find_word(const Word_dictionary& dictionary, std::string_view text) {
  if (dictionary.shards.empty() || text.empty()) return no_word;  // no word is empty
  const Key key = Key_of(text, text.data() + text.size());
  const std::vector<Word_slot>& table = dictionary.shards[Shard_of(key.hash, dictionary.shards.size())];
  const size_t mask = table.size() - 1;
  for (size_t i = Home(table.size(), key.hash);; i = (i + 1) & mask) {
    const Word_slot& slot = table[i];
    if (slot.id_plus_one == 0) return no_word;
    if (Same_hash(slot, key.hash) && Same_text(dictionary.infos[slot.id_plus_one - 1].text, text))
      return slot.id_plus_one - 1;
  }
}

Word_info Classify_word(std::string_view text) {
  Word_info info;
  info.text = text;
  info.kind = Keyword_kind(text);
  info.parenthesised = text.size() >= 2 && text.front() == '(' && text.back() == ')';
  int64_t value;
  if (Is_plain_number(text, value)) {
    info.length = static_cast<uint32_t>(text.size());  // ASCII: a byte a character
    info.is_integer = true;
    info.is_small_integer = true;
    info.integer = Small_integer(value);
    return info;
  }
  info.length = static_cast<uint32_t>(Count_code_points(text));
  Integer_reading reading;
  if (!text.empty() && May_start_integer(text.front()) && Read_integer(text, reading)) {
    info.is_integer = true;
    info.is_small_integer = reading.fits;
    if (reading.fits) info.integer = Small_integer(reading.value);
  }
  return info;
}

namespace {

// A word met for the first time: where it lies in the text, and its hash.
struct New_word {
  uint32_t offset;
  uint32_t size;
  uint32_t hash;
};

// What one splitter knows: a table of every word it has met, and those
// words in the order it met them, which is the order of their ids.
struct Interner {
  std::string_view text;  // the whole text: the words lie in it
  std::vector<Word_slot> table;
  std::vector<New_word> new_words;
};

// Whether the word with this id is the key's word.
bool Is_key(const Interner& in, uint32_t id, const Key& key) {
  const New_word& word = in.new_words[id];
  if (word.size != key.text.size()) return false;
  // Both lie in the text, and a short word is all in its head.
  const char* start = in.text.data() + word.offset;
  return word.size <= 8 ? Head_of(start, word.size, in.text.data() + in.text.size()) == key.head
                        : std::memcmp(start, key.text.data(), word.size) == 0;
}

// Adds the key's word, as the slot's word.
Word Add_word(Interner& in, const Key& key, Word_slot& slot) {
  const auto id = static_cast<uint32_t>(in.new_words.size());
  const Word_kind kind = Keyword_kind(key.text);
  slot = Word_slot{id + 1, Tag_of(key.hash, kind)};
  in.new_words.push_back(New_word{static_cast<uint32_t>(key.text.data() - in.text.data()),
                                  static_cast<uint32_t>(key.text.size()), key.hash});
  return Word{id, kind};
}

// The word of the key, added when it is new.
Word Intern(Interner& in, const Key& key) {
  std::vector<Word_slot>& table = in.table;
  size_t i = Home(table.size(), key.hash);
  const size_t mask = table.size() - 1;
  for (; table[i].id_plus_one != 0; i = (i + 1) & mask) {
    const Word_slot& slot = table[i];
    if (Same_hash(slot, key.hash) && Is_key(in, slot.id_plus_one - 1, key))
      return Word{slot.id_plus_one - 1, Kind_of(slot)};
  }
  if ((in.new_words.size() + 1) * 2 > table.size()) {
    Grow_table(table);
    i = Free_slot(table, key.hash);
  }
  return Add_word(in, key, table[i]);
}

// Interns keys a batch at a time: the slots of a batch are fetched ahead
// while it is being filled, then its keys are interned in order, each
// word going to out(place, word) with the place it was added with.
template <typename Out>
struct Intern_batches {
  Interner& in;
  Out out;
  static constexpr size_t batch_size = 32;
  std::array<Key, batch_size> keys{};
  std::array<size_t, batch_size> places{};
  size_t count = 0;

  void Add(const Key& key, size_t place) {
    __builtin_prefetch(&in.table[Home(in.table.size(), key.hash)]);
    keys[count] = key;
    places[count++] = place;
    if (count == batch_size) Finish();
  }
  void Finish() {
    for (size_t i = 0; i < count; ++i) out(places[i], Intern(in, keys[i]));
    count = 0;
  }
};
template <typename Out>
Intern_batches(Interner&, Out) -> Intern_batches<Out>;

// Splits a piece of the interner's text, writing its words from out on;
// returns how many there are.
size_t Cut_words(std::string_view piece, Interner& in, Word* out) {
  if (in.table.empty()) Grow_table(in.table);
  const char* end = in.text.data() + in.text.size();
  size_t count = 0;
  Intern_batches batches{in, [&](size_t place, Word word) { out[place] = word; }};
  For_each_word(piece, [&](const char* start, const char* stop) {
    batches.Add(Key_of(std::string_view(start, static_cast<size_t>(stop - start)), end), count++);
  });
  batches.Finish();
  return count;
}

size_t Count_words(std::string_view piece) {
  size_t count = 0;
  For_each_word(piece, [&](const char*, const char*) { ++count; });
  return count;
}

// The text cut into pieces of piece_bytes or a little more, each cut
// before an ASCII white-space byte: always between two words, as valid
// UTF-8 has no ASCII byte inside a character.
std::vector<std::string_view> Pieces_of(std::string_view text, size_t piece_bytes) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (text.size() - start > piece_bytes) {
    size_t cut = start + piece_bytes;
    while (cut < text.size() && !Is_ascii_word_space(static_cast<unsigned char>(text[cut]))) ++cut;
    if (cut == text.size()) break;
    pieces.push_back(text.substr(start, cut - start));
    start = cut;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

// The processors this process may run on.
size_t Processor_count() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
  return std::max(1u, std::thread::hardware_concurrency());
}

// Runs job(0) to job(count - 1) on as many threads as there are
// processors, job k on thread k modulo their number; a share whose thread
// cannot be started runs on this one. What a job throws (memory that ran
// out) is thrown here once every thread has ended.
template <typename Job>
void Run_in_parallel(size_t count, Job job) {
  const size_t thread_count = std::min(count, Processor_count());
  std::mutex failure_lock;
  std::exception_ptr failure;
  const auto Share = [&](size_t t) noexcept {
    try {
      for (size_t k = t; k < count; k += thread_count) job(k);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failure_lock);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  for (size_t t = 1; t < thread_count; ++t) {
    try {
      threads.emplace_back(Share, t);
    } catch (const std::exception&) {  // no thread, or no memory for one: nothing was started
      Share(t);
    }
  }
  Share(0);
  for (std::thread& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
}

// Texts below this are split by one thread: starting more costs more than
// they save.
constexpr size_t min_piece_bytes = size_t{1} << 20;

// The number of shards of a dictionary made on several threads.
constexpr size_t shard_count = 16;

// One thread: every word met is new or met before in this text.
void Split_in_one_piece(std::string_view text, Word_list& words, Word_dictionary& dictionary) {
  Interner whole{text, {}, {}};
  // A text of n bytes has at most (n + 1) / 2 words; the list's pages
  // that no word reaches are never touched.
  words.resize((text.size() + 1) / 2);
  words.resize(Cut_words(text, whole, words.data()));
  dictionary.infos.reserve(whole.new_words.size());
  for (const New_word& word : whole.new_words)
    dictionary.infos.push_back(Classify_word(text.substr(word.offset, word.size)));
  dictionary.shards.assign(1, std::move(whole.table));
}

// A word's place in the text, kept in its entry of the list until it is
// interned: offset and size both fit in 32 bits.
void Put_place(Word& entry, uint32_t offset, uint32_t size) {
  const uint64_t place = offset | uint64_t{size} << 32;
  static_assert(sizeof(Word) == sizeof place, "a word's entry holds its place");
  std::memcpy(&entry, &place, sizeof place);
}
uint64_t Place_of(const Word& entry) {
  uint64_t place;
  std::memcpy(&place, &entry, sizeof place);
  return place;
}
std::string_view Text_at_place(std::string_view text, const Word& entry) {
  const uint64_t place = Place_of(entry);
  return text.substr(static_cast<uint32_t>(place), place >> 32);
}

// How far ahead, in words, a shard fetches what it will read.
constexpr size_t fetch_ahead = 16;

// Several threads. First each piece is cut into words, straight into its
// place in the list, each word's entry holding its place in the text for
// now, and each word's index going to the shard of its hash. Then each
// shard of the dictionary interns its words, piece after piece, in the
// order of the text: so the ids it gives are the same whatever the
// threads do. Last, each shard's ids are moved past those of the shards
// before it.
void Split_in_pieces(const std::vector<std::string_view>& pieces, std::string_view text, Word_list& words,
                     Word_dictionary& dictionary) {
  const size_t piece_count = pieces.size();
  std::vector<size_t> starts(piece_count + 1, 0);
  Run_in_parallel(piece_count, [&](size_t k) { starts[k + 1] = Count_words(pieces[k]); });
  for (size_t k = 0; k < piece_count; ++k) starts[k + 1] += starts[k];
  words.resize(starts.back());

  // in_shard[k][s]: the indices of piece k's words that shard s holds.
  std::vector<std::array<std::vector<uint32_t>, shard_count>> in_shard(piece_count);
  const char* end = text.data() + text.size();
  Run_in_parallel(piece_count, [&](size_t k) {
    auto index = static_cast<uint32_t>(starts[k]);
    // The hash spreads words evenly over the shards, give or take.
    const size_t piece_words = starts[k + 1] - starts[k];
    for (std::vector<uint32_t>& held : in_shard[k]) held.reserve(piece_words / shard_count * 9 / 8 + 64);
    For_each_word(pieces[k], [&](const char* start, const char* stop) {
      const Key key = Key_of(std::string_view(start, static_cast<size_t>(stop - start)), end);
      Put_place(words[index], static_cast<uint32_t>(start - text.data()), static_cast<uint32_t>(stop - start));
      in_shard[k][Shard_of(key.hash, shard_count)].push_back(index++);
    });
  });

  std::vector<Interner> shards(shard_count, Interner{text, {}, {}});
  Run_in_parallel(shard_count, [&](size_t s) {
    Interner& shard = shards[s];
    Grow_table(shard.table);
    Intern_batches batches{shard, [&](size_t i, Word word) { words[i] = word; }};
    for (size_t k = 0; k < piece_count; ++k) {
      const std::vector<uint32_t>& held = in_shard[k][s];
      for (size_t j = 0; j < held.size(); ++j) {
        // The words lie all over the list and the text: each word's entry
        // is fetched well ahead, and its text once the entry is at hand.
        if (j + 2 * fetch_ahead < held.size()) __builtin_prefetch(&words[held[j + 2 * fetch_ahead]]);
        if (j + fetch_ahead < held.size())
          __builtin_prefetch(text.data() + static_cast<uint32_t>(Place_of(words[held[j + fetch_ahead]])));
        batches.Add(Key_of(Text_at_place(text, words[held[j]]), end), held[j]);
      }
    }
    batches.Finish();
  });

  std::vector<uint32_t> first_id(shard_count + 1, 0);
  for (size_t s = 0; s < shard_count; ++s)
    first_id[s + 1] = first_id[s] + static_cast<uint32_t>(shards[s].new_words.size());
  dictionary.infos.resize(first_id.back());
  Run_in_parallel(shard_count, [&](size_t s) {
    for (size_t k = 0; k < piece_count; ++k) {
      for (const uint32_t i : in_shard[k][s]) words[i].id += first_id[s];
      in_shard[k][s] = {};
    }
    for (Word_slot& slot : shards[s].table)
      if (slot.id_plus_one != 0) slot.id_plus_one += first_id[s];
    const std::vector<New_word>& new_words = shards[s].new_words;
    for (size_t j = 0; j < new_words.size(); ++j)
      dictionary.infos[first_id[s] + j] = Classify_word(text.substr(new_words[j].offset, new_words[j].size));
    shards[s].new_words = {};
  });
  dictionary.shards.clear();
  for (Interner& shard : shards) dictionary.shards.push_back(std::move(shard.table));
}

}  // namespace

void Split_words(std::string_view text, Word_list& words, Word_dictionary& dictionary, size_t piece_bytes) {
  words.clear();
  dictionary = Word_dictionary{};
  if (piece_bytes == 0) piece_bytes = std::max(min_piece_bytes, text.size() / Processor_count() + 1);
  const std::vector<std::string_view> pieces = Pieces_of(text, piece_bytes);
  if (pieces.size() == 1) Split_in_one_piece(text, words, dictionary);
  else Split_in_pieces(pieces, text, words, dictionary);
}
