// The memory budget: the bytes that the run holds (the script, its words
// and dictionary, the values and the buffers), counted where they are
// allocated, against a limit taken once at start-up from the system.
#pragma once
#include <atomic>
#include <cstdint>

struct Memory_budget {
  uint64_t limit = UINT64_MAX;
  // Bytes allocated and not yet given back. Only a count: the threads that
  // split a big script allocate too.
  std::atomic<int64_t> used{0};
};

extern Memory_budget memory_budget;

// Room kept out of the budget for the process itself: its code and static
// data (about 2 MiB), its stacks (the main one may grow to 8 MiB, each
// splitting thread has 256 KiB), and what the allocator keeps beside the
// bytes it hands out.
constexpr uint64_t process_room = uint64_t{16} << 20;

// The lower of RLIMIT_AS, RLIMIT_DATA, the cgroup's memory limit (version
// 2 memory.max or version 1 memory.limit_in_bytes, of the process's group
// and those above it) and the physical memory, less process_room.
uint64_t System_memory_limit();

// Ends the process with the error line of the statement under way
// ("Error in WHAT: not enough memory") where an allocation that cannot
// throw is refused. Defined with the run's output lines (interp/output.cpp).
[[noreturn]] void Memory_exhausted();

// Bytes that may still be allocated.
inline uint64_t Budget_left() {
  const int64_t used = memory_budget.used.load(std::memory_order_relaxed);
  if (used <= 0) return memory_budget.limit;
  return static_cast<uint64_t>(used) >= memory_budget.limit ? 0 : memory_budget.limit - static_cast<uint64_t>(used);
}

inline bool Budget_allows(uint64_t bytes) { return bytes <= Budget_left(); }

inline void Budget_take(uint64_t bytes) {
  memory_budget.used.fetch_add(static_cast<int64_t>(bytes), std::memory_order_relaxed);
}
inline void Budget_give(uint64_t bytes) {
  memory_budget.used.fetch_sub(static_cast<int64_t>(bytes), std::memory_order_relaxed);
}
