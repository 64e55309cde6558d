// The memory budget: the bytes that the run holds (the script, its words
// and dictionary, the values and the buffers), counted where they are
// allocated, against a limit taken once at start-up from the system.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

struct Memory_budget {
  uint64_t limit = UINT64_MAX;
  // Bytes allocated and not yet given back. Only a count: the threads that
  // split a big script allocate too.
  std::atomic<int64_t> used{0};
  // Threads other than the main one are at work: the count is then
  // changed by atomic additions, otherwise by a plain load and store (set
  // before the threads start and cleared once they have ended).
  bool shared = false;
  // GMP was given a block past the budget: it cannot be refused one, so
  // the operation that asked for it is refused once GMP has returned.
  std::atomic<bool> overdrawn{false};
};

extern Memory_budget memory_budget;

// Room kept out of the budget under RLIMIT_AS or RLIMIT_DATA. There an
// allocation past the limit is refused, and every refusal of a counted
// block ends with the statement's line; the room is for what cannot say
// so: what the process holds when the budget is taken (its code, static
// data, stack and the C++ library's own blocks, measured then), the main
// stack growing by up to main_stack_room (address space only: the data
// limit leaves stacks out), and what the C library and line editing
// allocate without counting. The splitting threads' stacks are counted
// while they run.
constexpr uint64_t main_stack_room = uint64_t{512} << 10;
constexpr uint64_t uncounted_room = uint64_t{1} << 20;

// Room kept out of the budget under a cgroup's limit or the physical
// memory, where nothing is refused: the kernel ends a process that takes
// too much. It holds the process itself and what the allocator keeps
// beside the bytes it hands out.
constexpr uint64_t process_room = uint64_t{16} << 20;

// The lowest of RLIMIT_AS and RLIMIT_DATA, each less the room above, and
// the cgroup's memory limit (version 2 memory.max or version 1
// memory.limit_in_bytes, of the process's group and those above it) and
// the physical memory, each less process_room; 0 when a limit leaves no
// room at all.
uint64_t System_memory_limit();

// Bytes that may still be allocated.
inline uint64_t Budget_left() {
  const int64_t used = memory_budget.used.load(std::memory_order_relaxed);
  if (used <= 0) return memory_budget.limit;
  return static_cast<uint64_t>(used) >= memory_budget.limit ? 0 : memory_budget.limit - static_cast<uint64_t>(used);
}

inline bool Budget_allows(uint64_t bytes) { return bytes <= Budget_left(); }

// After a GMP call, with every GMP number whole again: refuses the
// operation with std::bad_alloc, as for any block past the budget, when
// GMP took memory past it.
inline void Refuse_if_overdrawn() {
  if (memory_budget.overdrawn.load(std::memory_order_relaxed)) [[unlikely]] {
    memory_budget.overdrawn.store(false, std::memory_order_relaxed);
    throw std::bad_alloc();
  }
}

inline void Budget_change(int64_t bytes) {
  if (memory_budget.shared) {
    memory_budget.used.fetch_add(bytes, std::memory_order_relaxed);
  } else {
    memory_budget.used.store(memory_budget.used.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
  }
}
inline void Budget_take(uint64_t bytes) { Budget_change(static_cast<int64_t>(bytes)); }
inline void Budget_give(uint64_t bytes) { Budget_change(-static_cast<int64_t>(bytes)); }

// An array of trivially copyable elements in one block of the C
// allocator, counted in the budget by the bytes it asks for. Resizing
// leaves new elements unset and keeps the others, growing or shrinking the
// block in place where it can (for a big block the system moves pages, not
// bytes), so that an array made at a bound and cut to what was used never
// holds both sizes at once. Resized by one thread at a time.
template <typename T>
class Counted_array {
  static_assert(std::is_trivially_copyable_v<T>, "elements are moved as bytes");

 public:
  Counted_array() = default;
  Counted_array(Counted_array&& other) noexcept : elements(other.elements), count(other.count) {
    other.elements = nullptr;
    other.count = 0;
  }
  Counted_array& operator=(Counted_array&& other) noexcept {
    std::swap(elements, other.elements);
    std::swap(count, other.count);
    return *this;
  }
  ~Counted_array() { resize(0); }

  // Throws std::bad_alloc, with the array as it was, when the budget or
  // the allocator refuses the growth.
  void resize(size_t new_count) {
    const uint64_t old_bytes = count * sizeof(T), new_bytes = new_count * sizeof(T);
    if (new_bytes > old_bytes && !Budget_allows(new_bytes - old_bytes)) throw std::bad_alloc();
    if (new_count == 0) {
      std::free(elements);
      elements = nullptr;
    } else {
      void* moved = std::realloc(elements, new_bytes);
      if (moved == nullptr) throw std::bad_alloc();
      elements = static_cast<T*>(moved);
    }
    Budget_take(new_bytes);
    Budget_give(old_bytes);
    count = new_count;
  }

  // Makes the array new_count elements long, every byte zero, from a block
  // of fresh pages: those that nothing writes are never touched. Throws
  // std::bad_alloc, with the array empty, when the block is refused.
  void assign_zeros(size_t new_count) {
    resize(0);
    const uint64_t bytes = new_count * sizeof(T);
    if (new_count == 0) return;
    if (!Budget_allows(bytes)) throw std::bad_alloc();
    elements = static_cast<T*>(std::calloc(new_count, sizeof(T)));
    if (elements == nullptr) throw std::bad_alloc();
    Budget_take(bytes);
    count = new_count;
  }

  size_t size() const { return count; }
  T* data() { return elements; }
  const T* data() const { return elements; }
  T& operator[](size_t i) { return elements[i]; }
  const T& operator[](size_t i) const { return elements[i]; }
  T* begin() { return elements; }
  T* end() { return elements + count; }
  const T* begin() const { return elements; }
  const T* end() const { return elements + count; }

 private:
  T* elements = nullptr;
  size_t count = 0;
};
