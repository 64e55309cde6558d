// Looking a word up by its text.
#include "interp/dictionary.h"

#include "interp/word_hash.h"

uint32_t Find_word(const Word_dictionary& dictionary, std::string_view text) {
  if (dictionary.shards.empty() || text.empty()) return no_word;  // no word is empty
  const Key key = Key_of(text, text.data() + text.size());
  const Word_table& table = dictionary.shards[Shard_of(key.hash, dictionary.shards.size())];
  const size_t size = table.slots.size();
  // Linear probing that wraps at the table's end; it stops because a table at most 2/3 full has an
  // empty slot.
  for (size_t i = Home(size, key.hash);; i = i + 1 == size ? 0 : i + 1) {
    const uint32_t slot = table.slots[i];
    if (slot == 0) return no_word;
    // The hash bits in a slot can only rule a word out; equal bits still need the text compared.
    if (!Same_hash(table, slot, key.hash)) continue;
    const uint32_t id = Global_id(table, Local_id(table, slot));
    if (Same_text(Word_bytes(dictionary, dictionary.infos[id]), text)) return id;
  }
}
