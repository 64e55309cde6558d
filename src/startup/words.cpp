// Splitting the script into words and interning each distinct word.
#include "startup/words.h"

#include <pthread.h>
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
// Words are placed by 31-bit offsets into the script.
static_assert(max_script_bytes <= small_integer_mark, "a script's offsets fit in 31 bits");
static_assert(sizeof(Word) == 4 && sizeof(Word_info) == 16, "the sizes that a script's memory is planned by");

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
  // Its hash: the high half picks its first slot, the low one its shard
  // (bits 0 to 15) and the bits a slot keeps of it (from bit 16 on).
  uint64_t hash;
};

// The key of a word lying in a buffer that ends at end.
Key Key_of(std::string_view text, const char* end) {
  const uint64_t head = Head_of(text.data(), text.size(), end);
  const uint64_t hash = text.size() <= 8 ? Short_hash(head, text.size()) : Long_hash(head, text);
  return Key{text, head, hash};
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

// The end of the word that starts at p: the first white space after it,
// or end.
const char* Word_end(const char* p, const char* end) {
  for (; p < end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x80) {
      if (Is_ascii_word_space(*p)) return p;
    } else if ((c == 0xC2 || (c >= 0xE1 && c <= 0xE3)) && Word_space_at(p, end) != 0) {
      return p;
    }
  }
  return end;
}

// The shard of the dictionary that holds the words of this hash, out of
// shard_count: its low bits scaled, which the place in a shard's table
// does not depend on.
size_t Shard_of(uint64_t hash, size_t shard_count) { return ((hash & 0xFFFF) * shard_count) >> 16; }

// The first slot to look at for a hash: its top bits, scaled to the table,
// so that words lie in the table about in the order of their hashes.
size_t Home(size_t table_size, uint64_t hash) { return ((hash >> 32) * table_size) >> 32; }

// A script has at most 2^30 + 1 words (a byte and a space each), so a
// table's ids plus one take 31 bits at most, and leave one for the hash.
static_assert(max_script_bytes / 2 + 1 + keyword_count < (uint64_t{1} << 31), "a slot has room for a hash bit");

// A table for this many words, at most 2/3 full, empty.
Word_table Table_for(size_t word_count) {
  Word_table table;
  table.slots.assign(word_count + word_count / 2 + 16, 0);
  table.id_bits = static_cast<uint32_t>(std::bit_width(keyword_count + word_count));
  return table;
}

// A slot's bits of the hash, and whether a slot holds a word of this hash.
uint32_t Hash_bits(const Word_table& table, uint64_t hash) {
  return static_cast<uint32_t>(hash >> 16) << table.id_bits;
}
uint32_t Slot_of(const Word_table& table, uint32_t local_id, uint64_t hash) {
  return Hash_bits(table, hash) | (local_id + 1);
}
bool Same_hash(const Word_table& table, uint32_t slot, uint64_t hash) {
  return ((slot ^ Hash_bits(table, hash)) >> table.id_bits) == 0;
}
uint32_t Local_id(const Word_table& table, uint32_t slot) { return (slot & ((uint32_t{1} << table.id_bits) - 1)) - 1; }

// The dictionary's id of one of a table's ids.
uint32_t Global_id(const Word_table& table, uint32_t local_id) {
  return local_id < keyword_count ? local_id : local_id - keyword_count + table.first_id;
}

}  // namespace

uint32_t Find_word(const Word_dictionary& dictionary, std::string_view text) {
  if (dictionary.shards.empty() || text.empty()) return no_word;  // no word is empty
  const Key key = Key_of(text, text.data() + text.size());
  const Word_table& table = dictionary.shards[Shard_of(key.hash, dictionary.shards.size())];
  const size_t size = table.slots.size();
  for (size_t i = Home(size, key.hash);; i = i + 1 == size ? 0 : i + 1) {
    const uint32_t slot = table.slots[i];
    if (slot == 0) return no_word;
    if (!Same_hash(table, slot, key.hash)) continue;
    const uint32_t id = Global_id(table, Local_id(table, slot));
    if (Same_text(Word_bytes(dictionary, dictionary.infos[id]), text)) return id;
  }
}

namespace {

// The entry of the word at offset in the script. (No keyword is an
// integer or parenthesised.)
Word_info Classify_word(std::string_view script, uint32_t offset, uint32_t size) {
  const std::string_view text = script.substr(offset, size);
  Word_info info;
  info.offset = offset;
  info.size = size;
  int64_t value;
  if (Is_plain_number(text, value)) {
    info.offset |= small_integer_mark;
    info.payload = static_cast<uint64_t>(value);
    return info;
  }
  info.payload = Count_code_points(text);
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') info.payload |= parenthesised_flag;
  Integer_reading reading;
  if (May_start_integer(text.front()) && Read_integer(text, reading)) {
    // A value read at once stays in the entry when the word is ASCII, and
    // its length is then its size.
    if (reading.fits && info.payload == size) {
      info.offset |= small_integer_mark;
      info.payload = static_cast<uint64_t>(reading.value);
    } else {
      info.payload |= integer_flag;
    }
  }
  return info;
}

// A table being filled, and where the entries of the words it adds go.
struct Interner {
  std::string_view text;  // the whole script: the words lie in it
  Word_table& table;
  Word_info* infos;       // the dictionary's entries, those of the keywords first
  Word_info* added;       // the entry of the table's id keyword_count
  uint32_t next_id = keyword_count;
};

Word_info& Entry_of(const Interner& in, uint32_t local_id) {
  return local_id < keyword_count ? in.infos[local_id] : in.added[local_id - keyword_count];
}

// Whether the entry is of the key's word. Both lie in the text, and a
// short word is all in its head.
bool Is_key(const Interner& in, const Word_info& info, const Key& key) {
  if (info.size != key.text.size()) return false;
  const char* start = in.text.data() + Offset_of(info);
  return info.size <= 8 ? Head_of(start, info.size, in.text.data() + in.text.size()) == key.head
                        : std::memcmp(start, key.text.data(), info.size) == 0;
}

// Adds the key's word, new to the table, in the empty slot at i: a keyword
// takes the id of its kind. Apart from the lookup, which is most of the
// work of a script that repeats its words.
[[gnu::noinline]] uint32_t Add_word(Interner& in, const Key& key, size_t i) {
  const Word_kind kind = Keyword_kind(key.text);
  const uint32_t local_id = kind == Word_kind::other ? in.next_id++ : static_cast<uint32_t>(kind);
  const auto offset = static_cast<uint32_t>(key.text.data() - in.text.data());
  Entry_of(in, local_id) = Classify_word(in.text, offset, static_cast<uint32_t>(key.text.size()));
  in.table.slots[i] = Slot_of(in.table, local_id, key.hash);
  return local_id;
}

// The table's id of the key's word, added when it is new.
uint32_t Intern(Interner& in, const Key& key) {
  const std::vector<uint32_t>& slots = in.table.slots;
  const size_t size = slots.size();
  size_t i = Home(size, key.hash);
  for (; slots[i] != 0; i = i + 1 == size ? 0 : i + 1) {
    const uint32_t slot = slots[i];
    if (!Same_hash(in.table, slot, key.hash)) continue;
    const uint32_t local_id = Local_id(in.table, slot);
    if (Is_key(in, Entry_of(in, local_id), key)) return local_id;
  }
  return Add_word(in, key, i);
}

// Interns keys a batch at a time: the slots of a batch are fetched ahead
// while it is being filled, then its keys are interned in order, each
// table id going to out(place, id) with the place it was added with.
template <typename Out>
struct Intern_batches {
  Interner& in;
  Out out;
  static constexpr size_t batch_size = 32;
  std::array<Key, batch_size> keys{};
  std::array<size_t, batch_size> places{};
  size_t count = 0;

  void Add(const Key& key, size_t place) {
    __builtin_prefetch(&in.table.slots[Home(in.table.slots.size(), key.hash)]);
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

// The number of words of the text: of bytes that are no white space
// where the byte before them is, 64 bytes at a time.
size_t Count_words(std::string_view text) {
  const char* end = text.data() + text.size();
  uint64_t carry = 0;
  uint64_t space_before = 1;  // the text starts as if after white space
  size_t count = 0;
  for (const char* block = text.data(); block < end; block += std::min<size_t>(64, end - block)) {
    const uint64_t space = Space_mask(block, end, carry);
    count += static_cast<size_t>(std::popcount(~space & ((space << 1) | space_before)));
    space_before = space >> 63;
  }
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

// A thread's stack: splitting needs little, and each stack is address
// space that the budget keeps room for (arith/budget.h, process_room).
constexpr size_t splitter_stack_bytes = size_t{256} << 10;

template <typename Share>
void* Run_share(void* share_and_index) {
  const auto* job = static_cast<std::pair<Share*, size_t>*>(share_and_index);
  (*job->first)(job->second);
  return nullptr;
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
  using Share_job = std::pair<decltype(Share)*, size_t>;
  std::vector<Share_job> jobs(thread_count, Share_job{&Share, 0});
  std::vector<pthread_t> threads(thread_count);
  std::vector<bool> started(thread_count, false);
  pthread_attr_t attributes;
  const bool sized = pthread_attr_init(&attributes) == 0;
  if (sized) pthread_attr_setstacksize(&attributes, splitter_stack_bytes);
  for (size_t t = 1; t < thread_count; ++t) {
    jobs[t].second = t;
    started[t] = pthread_create(&threads[t], sized ? &attributes : nullptr, Run_share<decltype(Share)>, &jobs[t]) == 0;
    if (!started[t]) Share(t);
  }
  if (sized) pthread_attr_destroy(&attributes);
  Share(0);
  for (size_t t = 1; t < thread_count; ++t)
    if (started[t]) pthread_join(threads[t], nullptr);
  if (failure) std::rethrow_exception(failure);
}

// Texts below this are split by one thread: starting more costs more than
// they save.
constexpr size_t min_piece_bytes = size_t{1} << 20;

// A dictionary made on several threads has a shard for each, up to this.
constexpr size_t max_shard_count = 64;

// The dictionary's entries made for at most this many words, the keywords'
// set as absent.
void Make_entries(Word_dictionary& dictionary, size_t word_count) {
  dictionary.infos.resize(keyword_count + word_count);
  std::fill(dictionary.infos.begin(), dictionary.infos.begin() + keyword_count, Word_info{});
}

// One thread: every word met is new or met before in this text.
void Split_in_one_piece(std::string_view text, Word_list& words, Word_dictionary& dictionary) {
  const size_t word_count = Count_words(text);
  words.resize(word_count);
  Make_entries(dictionary, word_count);
  dictionary.shards.push_back(Table_for(word_count));
  Interner in{text, dictionary.shards[0], dictionary.infos.data(), dictionary.infos.data() + keyword_count};
  const char* end = text.data() + text.size();
  size_t count = 0;
  Intern_batches batches{in, [&](size_t place, uint32_t id) { words[place] = Word{id}; }};
  For_each_word(text, [&](const char* start, const char* stop) {
    batches.Add(Key_of(std::string_view(start, static_cast<size_t>(stop - start)), end), count++);
  });
  batches.Finish();
  dictionary.infos.resize(in.next_id);
}

// How far ahead, in words, a shard fetches what it will read.
constexpr size_t fetch_ahead = 16;

// Several threads. First each piece is cut into words, each word's entry
// in the list holding the word's offset in the text for now, and each
// word's index going to the shard of its hash. Then each shard interns its
// words, piece after piece, in the order of the text, with a table sized
// for the words it was given and their entries in a part of the
// dictionary's entries as long: so the ids it gives are the same whatever
// the threads do. The list holds each word's place in those parts, and a
// shard lets go of a piece's indices once it has interned them. Last, each
// shard's entries are moved down to follow those of the shards before it,
// and the list's places become ids.
void Split_in_pieces(const std::vector<std::string_view>& pieces, std::string_view text, Word_list& words,
                     Word_dictionary& dictionary) {
  const size_t piece_count = pieces.size();
  std::vector<size_t> starts(piece_count + 1, 0);
  Run_in_parallel(piece_count, [&](size_t k) { starts[k + 1] = Count_words(pieces[k]); });
  for (size_t k = 0; k < piece_count; ++k) starts[k + 1] += starts[k];
  words.resize(starts.back());

  // in_shard[k][s]: the indices of piece k's words that shard s holds.
  const size_t shard_count = std::clamp<size_t>(Processor_count(), 2, max_shard_count);
  std::vector<std::vector<std::vector<uint32_t>>> in_shard(piece_count,
                                                           std::vector<std::vector<uint32_t>>(shard_count));
  const char* end = text.data() + text.size();
  Run_in_parallel(piece_count, [&](size_t k) {
    auto index = static_cast<uint32_t>(starts[k]);
    // The hash spreads words evenly over the shards, give or take.
    const size_t piece_words = starts[k + 1] - starts[k];
    for (std::vector<uint32_t>& held : in_shard[k]) held.reserve(piece_words / shard_count * 9 / 8 + 64);
    For_each_word(pieces[k], [&](const char* start, const char* stop) {
      const Key key = Key_of(std::string_view(start, static_cast<size_t>(stop - start)), end);
      words[index] = Word{static_cast<uint32_t>(start - text.data())};
      in_shard[k][Shard_of(key.hash, shard_count)].push_back(index++);
    });
  });

  // Each shard's part of the entries, as long as its words are many.
  std::vector<size_t> shard_words(shard_count, 0), part(shard_count + 1, keyword_count);
  for (size_t s = 0; s < shard_count; ++s) {
    for (size_t k = 0; k < piece_count; ++k) shard_words[s] += in_shard[k][s].size();
    part[s + 1] = part[s] + shard_words[s];
  }
  Make_entries(dictionary, starts.back());
  dictionary.shards.resize(shard_count);
  std::vector<uint32_t> added(shard_count, 0);
  Run_in_parallel(shard_count, [&](size_t s) {
    Word_table& table = dictionary.shards[s] = Table_for(shard_words[s]);
    Interner in{text, table, dictionary.infos.data(), dictionary.infos.data() + part[s]};
    const auto Place = [&](uint32_t id) {
      return id < keyword_count ? id : static_cast<uint32_t>(id - keyword_count + part[s]);
    };
    Intern_batches batches{in, [&](size_t i, uint32_t id) { words[i] = Word{Place(id)}; }};
    for (size_t k = 0; k < piece_count; ++k) {
      std::vector<uint32_t>& held = in_shard[k][s];
      for (size_t j = 0; j < held.size(); ++j) {
        // The words lie all over the list and the text: each word's entry
        // is fetched well ahead, and its text once the entry is at hand.
        if (j + 2 * fetch_ahead < held.size()) __builtin_prefetch(&words[held[j + 2 * fetch_ahead]]);
        if (j + fetch_ahead < held.size()) __builtin_prefetch(text.data() + words[held[j + fetch_ahead]].id);
        const char* start = text.data() + words[held[j]].id;
        const std::string_view word(start, static_cast<size_t>(Word_end(start, end) - start));
        batches.Add(Key_of(word, end), held[j]);
      }
      held = std::vector<uint32_t>();  // the batch keeps the indices it still needs
    }
    batches.Finish();
    added[s] = in.next_id - keyword_count;
  });

  // The shards' ids and entries follow each other. An entry moves down
  // only: the shards before it take no more than their parts.
  for (size_t s = 1; s < shard_count; ++s) {
    const uint32_t first_id = dictionary.shards[s - 1].first_id + added[s - 1];
    dictionary.shards[s].first_id = first_id;
    std::memmove(&dictionary.infos[first_id], &dictionary.infos[part[s]], added[s] * sizeof(Word_info));
  }
  Run_in_parallel(piece_count, [&](size_t k) {
    for (size_t i = starts[k]; i < starts[k + 1]; ++i) {
      const uint32_t place = words[i].id;
      if (place < keyword_count) continue;
      // The shard whose part holds the place: the last that starts at it
      // or before, counted without a branch, as the shards come in any order.
      size_t s = 0;
      for (size_t t = 1; t < shard_count; ++t) s += place >= part[t];
      words[i] = Word{static_cast<uint32_t>(place - part[s] + dictionary.shards[s].first_id)};
    }
  });
  dictionary.infos.resize(dictionary.shards.back().first_id + added.back());
}

}  // namespace

void Split_words(std::string_view text, Word_list& words, Word_dictionary& dictionary, size_t piece_bytes) {
  words.clear();
  dictionary = Word_dictionary{};
  dictionary.text = text;
  if (piece_bytes == 0) piece_bytes = std::max(min_piece_bytes, text.size() / Processor_count() + 1);
  const std::vector<std::string_view> pieces = Pieces_of(text, piece_bytes);
  if (pieces.size() == 1) Split_in_one_piece(text, words, dictionary);
  else Split_in_pieces(pieces, text, words, dictionary);
}
