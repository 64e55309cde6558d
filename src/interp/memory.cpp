// The variable store.
#include "interp/memory.h"

#include "interp/run_state.h"

void Clear_memory(size_t word_count) {
  memory.types.assign(1, Type_name::str_type);
  memory.values.assign(1, Value());
  memory.slot_of_word.assign_zeros(word_count);
}

void Declare(uint32_t word_id, Type_name type, Value value) {
  const int32_t slot = Variable_slot(word_id);
  if (slot == no_slot) {
    const auto new_slot = static_cast<int32_t>(memory.types.size());
    memory.types.push_back(type);
    memory.values.push_back(std::move(value));
    memory.slot_of_word[word_id] = new_slot;
    return;
  }
  memory.types[static_cast<size_t>(slot)] = type;
  memory.values[static_cast<size_t>(slot)] = std::move(value);
}
