// The memory budget: its limit, read from the system at start-up, and the
// allocation functions of C++ and of GMP, which count every block.
#include "base/budget.h"

#include "base/fail.h"

#include <fcntl.h>
#include <gmp.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

Memory_budget memory_budget;

namespace {

// The first bytes of a small file of the system, or "" when it cannot be
// read.
std::string Read_small_file(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buffer[4096];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  close(fd);
  return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
}

// A limit file's number of bytes; "max", or a file that is missing, sets
// no limit.
uint64_t Limit_in_file(const std::string& path) {
  const std::string text = Read_small_file(path);
  if (text.empty() || text[0] < '0' || text[0] > '9') return UINT64_MAX;
  return std::strtoull(text.c_str(), nullptr, 10);
}

// The lowest limit in the file name of the group at path and of each group
// above it, under root.
uint64_t Group_limit(const std::string& root, std::string path, const char* name) {
  uint64_t limit = UINT64_MAX;
  for (;;) {
    limit = std::min(limit, Limit_in_file(root + path + "/" + name));
    if (path.empty() || path == "/") return limit;
    const size_t slash = path.rfind('/');
    path.resize(slash == std::string::npos ? 0 : slash);
  }
}

// The memory limit of the process's cgroup. Each line of /proc/self/cgroup
// is "ID:CONTROLLERS:PATH": "0::PATH" for version 2, a list naming
// "memory" for version 1.
uint64_t Cgroup_limit() {
  const std::string groups = Read_small_file("/proc/self/cgroup");
  uint64_t limit = UINT64_MAX;
  size_t start = 0;
  while (start < groups.size()) {
    size_t end = groups.find('\n', start);
    if (end == std::string::npos) end = groups.size();
    const std::string_view line(groups.data() + start, end - start);
    start = end + 1;
    const size_t first = line.find(':');
    const size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    const std::string path(line.substr(second + 1));
    if (controllers.empty()) {
      limit = std::min(limit, Group_limit("/sys/fs/cgroup", path, "memory.max"));
    } else {
      for (size_t at = 0; at <= controllers.size();) {
        const size_t comma = std::min(controllers.find(',', at), controllers.size());
        if (controllers.substr(at, comma - at) == "memory")
          limit = std::min(limit, Group_limit("/sys/fs/cgroup/memory", path, "memory.limit_in_bytes"));
        at = comma + 1;
      }
    }
  }
  return limit;
}

// What the process holds now, as the system counts it against RLIMIT_AS
// (all its mappings) and RLIMIT_DATA (its private writable ones but the
// stack): VmSize and VmData of /proc/self/status. Without /proc, a bound
// above what glorp holds at start-up.
struct Footprint {
  uint64_t address_space = uint64_t{8} << 20;
  uint64_t data = uint64_t{4} << 20;
};

uint64_t Status_kib(std::string_view status, std::string_view name) {
  const size_t at = status.find(name);
  if (at == std::string_view::npos) return UINT64_MAX;
  return std::strtoull(status.data() + at + name.size(), nullptr, 10);
}

Footprint Footprint_now() {
  Footprint now;
  char status[4096];
  const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return now;
  const ssize_t got = read(fd, status, sizeof status - 1);
  close(fd);
  if (got <= 0) return now;
  status[got] = '\0';
  const std::string_view text(status, static_cast<size_t>(got));
  const uint64_t size = Status_kib(text, "\nVmSize:"), data = Status_kib(text, "\nVmData:");
  if (size != UINT64_MAX) now.address_space = size << 10;
  if (data != UINT64_MAX) now.data = data << 10;
  return now;
}

// GMP's allocation functions: every block counted. GMP cannot be told
// that memory ran out: an exception thrown through it leaves the number
// it was growing claiming room it does not have. The statements that use
// GMP check the sizes first (Product_bytes and the others); a request past
// the budget that they did not foresee is served from the room the budget
// keeps, and the operation is refused when GMP returns
// (Refuse_if_overdrawn). Only when the system itself has no block left
// does the run end here, with the line of the statement under way.
void* Gmp_block(void* block, size_t old_size, size_t size) {
  const bool within = size <= old_size || Budget_allows(size - old_size);
  void* moved = std::realloc(block, size);
  if (moved == nullptr) Fail_at_once(Fault_code::not_enough_memory);
  if (!within) memory_budget.overdrawn.store(true, std::memory_order_relaxed);
  Budget_take(size);
  Budget_give(old_size);
  return moved;
}

void* Gmp_allocate(size_t size) { return Gmp_block(nullptr, 0, size); }

void* Gmp_reallocate(void* block, size_t old_size, size_t size) { return Gmp_block(block, old_size, size); }

void Gmp_free(void* block, size_t size) {
  std::free(block);
  Budget_give(size);
}

// The budget is taken before main, and GMP's functions are set before it
// allocates anything. The threads that split a script allocate from the
// one arena of the allocator: each arena of their own would hold 64 MiB
// of address space that the budget does not see.
const bool budget_set = [] {
#if defined(M_ARENA_MAX)
  mallopt(M_ARENA_MAX, 1);
#endif
  // Reading the limits allocates: when even that fails, there is no room.
  try {
    memory_budget.limit = System_memory_limit();
  } catch (const std::bad_alloc&) {
    memory_budget.limit = 0;
  }
  mp_set_memory_functions(Gmp_allocate, Gmp_reallocate, Gmp_free);
  return true;
}();

}  // namespace

uint64_t System_memory_limit() {
  uint64_t limit = UINT64_MAX;
  const auto Lower = [&](uint64_t bound, uint64_t room) { limit = std::min(limit, bound > room ? bound - room : 0); };
  const Footprint now = Footprint_now();
  struct rlimit bound;
  if (getrlimit(RLIMIT_AS, &bound) == 0 && bound.rlim_cur != RLIM_INFINITY)
    Lower(bound.rlim_cur, now.address_space + main_stack_room + uncounted_room);
  if (getrlimit(RLIMIT_DATA, &bound) == 0 && bound.rlim_cur != RLIM_INFINITY)
    Lower(bound.rlim_cur, now.data + uncounted_room);
  const long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page_size > 0) Lower(static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size), process_room);
  const uint64_t group = Cgroup_limit();
  if (group != UINT64_MAX) Lower(group, process_room);
  return limit;
}

// C++'s allocation functions: every block counted by the size that the
// allocator gives it, and a block past the budget refused with
// std::bad_alloc, which the run turns into its error line.
void* operator new(std::size_t size) {
  if (!Budget_allows(size)) throw std::bad_alloc();
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  Budget_take(malloc_usable_size(block));
  return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return operator new(size, std::nothrow); }

void operator delete(void* block) noexcept {
  if (block == nullptr) return;
  Budget_give(malloc_usable_size(block));
  std::free(block);
}
void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { operator delete(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { operator delete(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { operator delete(block); }
