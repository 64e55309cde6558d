// Splitting the script into words and interning each distinct word: the
// words are cut (cut.h), classified (classify.h) and entered in the
// dictionary's tables (word_hash.h), on several threads (parallel.h) for
// a big script.
#include "load/words.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "base/limits.h"
#include "interp/word_hash.h"
#include "load/classify.h"
#include "load/cut.h"
#include "base/parallel.h"

// Words are placed by 31-bit offsets into the script.
static_assert(max_script_bytes <= small_integer_mark, "a script's offsets fit in 31 bits");
static_assert(sizeof(Word) == 4 && sizeof(Word_info) == 16, "the sizes that a script's memory is planned by");

namespace {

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
  std::array<Key, intern_batch_size> keys{};
  std::array<size_t, intern_batch_size> places{};
  size_t count = 0;

  void Add(const Key& key, size_t place) {
    __builtin_prefetch(&in.table.slots[Home(in.table.slots.size(), key.hash)]);
    keys[count] = key;
    places[count++] = place;
    if (count == intern_batch_size) Finish();
  }
  void Finish() {
    for (size_t i = 0; i < count; ++i) out(places[i], Intern(in, keys[i]));
    count = 0;
  }
};
template <typename Out>
Intern_batches(Interner&, Out) -> Intern_batches<Out>;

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

// Several threads, in four steps. First each piece is cut into words,
// each word's entry in the list holding the word's offset in the text for
// now, and each word's index going to the shard of its hash. Then each
// shard interns its words, piece after piece, in the order of the text,
// with a table sized for the words it was given and their entries in a
// part of the dictionary's entries as long: so the ids it gives are the
// same whatever the threads do. The list holds each word's place in those
// parts, and a shard lets go of a piece's indices once it has interned
// them. Last, each shard's entries are moved down to follow those of the
// shards before it, and the list's places become ids.

// in_shard[k][s]: the indices of piece k's words that shard s holds.
using Shard_indices = std::vector<std::vector<std::vector<uint32_t>>>;

// Where each piece's words start in the list, the list's end last.
std::vector<size_t> Word_starts(const std::vector<std::string_view>& pieces) {
  const size_t piece_count = pieces.size();
  std::vector<size_t> starts(piece_count + 1, 0);
  Run_in_parallel(piece_count, [&](size_t k) { starts[k + 1] = Count_words(pieces[k]); });
  for (size_t k = 0; k < piece_count; ++k) starts[k + 1] += starts[k];
  return starts;
}

// Cuts each piece into words: each word's entry in the list holds its
// offset in the text, and its index goes to the shard of its hash.
Shard_indices Cut_into_shards(const std::vector<std::string_view>& pieces, std::string_view text,
                              const std::vector<size_t>& starts, size_t shard_count, Word_list& words) {
  const size_t piece_count = pieces.size();
  Shard_indices in_shard(piece_count, std::vector<std::vector<uint32_t>>(shard_count));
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
  return in_shard;
}

// How many words each shard holds, and where its part of the dictionary's
// entries starts (as long as its words are many), the parts' end last.
struct Shard_parts {
  std::vector<size_t> words;
  std::vector<size_t> starts;
};

Shard_parts Parts_of(const Shard_indices& in_shard, size_t shard_count) {
  Shard_parts parts{std::vector<size_t>(shard_count, 0), std::vector<size_t>(shard_count + 1, keyword_count)};
  for (size_t s = 0; s < shard_count; ++s) {
    for (const std::vector<std::vector<uint32_t>>& piece : in_shard) parts.words[s] += piece[s].size();
    parts.starts[s + 1] = parts.starts[s] + parts.words[s];
  }
  return parts;
}

// Each shard interns its words in the order of the text, its entries
// going to its part; the list's entries become places in the parts. The
// number of words each shard added.
std::vector<uint32_t> Intern_in_shards(Shard_indices& in_shard, const Shard_parts& parts, std::string_view text,
                                       Word_list& words, Word_dictionary& dictionary) {
  const size_t shard_count = parts.words.size();
  const char* end = text.data() + text.size();
  std::vector<uint32_t> added(shard_count, 0);
  Run_in_parallel(shard_count, [&](size_t s) {
    Word_table& table = dictionary.shards[s] = Table_for(parts.words[s]);
    const size_t part = parts.starts[s];
    Interner in{text, table, dictionary.infos.data(), dictionary.infos.data() + part};
    const auto Place = [&](uint32_t id) {
      return id < keyword_count ? id : static_cast<uint32_t>(id - keyword_count + part);
    };
    Intern_batches batches{in, [&](size_t i, uint32_t id) { words[i] = Word{Place(id)}; }};
    for (std::vector<std::vector<uint32_t>>& piece : in_shard) {
      std::vector<uint32_t>& held = piece[s];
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
  return added;
}

// The shards' ids and entries follow each other. An entry moves down
// only: the shards before it take no more than their parts.
void Join_shards(const Shard_parts& parts, const std::vector<uint32_t>& added, Word_dictionary& dictionary) {
  for (size_t s = 1; s < added.size(); ++s) {
    const uint32_t first_id = dictionary.shards[s - 1].first_id + added[s - 1];
    dictionary.shards[s].first_id = first_id;
    std::memmove(&dictionary.infos[first_id], &dictionary.infos[parts.starts[s]], added[s] * sizeof(Word_info));
  }
}

// The list's places in the parts become the ids of the joined shards.
void Places_to_ids(const std::vector<size_t>& starts, const Shard_parts& parts, const Word_dictionary& dictionary,
                   Word_list& words) {
  const size_t shard_count = parts.words.size();
  Run_in_parallel(starts.size() - 1, [&](size_t k) {
    for (size_t i = starts[k]; i < starts[k + 1]; ++i) {
      const uint32_t place = words[i].id;
      if (place < keyword_count) continue;
      // The shard whose part holds the place: the last that starts at it
      // or before, counted without a branch, as the shards come in any order.
      size_t s = 0;
      for (size_t t = 1; t < shard_count; ++t) s += place >= parts.starts[t];
      words[i] = Word{static_cast<uint32_t>(place - parts.starts[s] + dictionary.shards[s].first_id)};
    }
  });
}

void Split_in_pieces(const std::vector<std::string_view>& pieces, std::string_view text, Word_list& words,
                     Word_dictionary& dictionary) {
  const std::vector<size_t> starts = Word_starts(pieces);
  words.resize(starts.back());
  const size_t shard_count = std::clamp<size_t>(Processor_count(), 2, max_shard_count);
  Shard_indices in_shard = Cut_into_shards(pieces, text, starts, shard_count, words);
  const Shard_parts parts = Parts_of(in_shard, shard_count);
  Make_entries(dictionary, starts.back());
  dictionary.shards.resize(shard_count);
  const std::vector<uint32_t> added = Intern_in_shards(in_shard, parts, text, words, dictionary);
  Join_shards(parts, added, dictionary);
  Places_to_ids(starts, parts, dictionary, words);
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
