// The script file: opened once, read in full, closed.
#include "load/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/budget.h"
#include "base/limits.h"

namespace {

// The first room for a script that is no regular file.
constexpr size_t input_room = 1 << 16;

// Room for at least capacity bytes; the bytes there are kept. Large
// blocks are moved by the system's page tables, not copied. Room past the
// memory budget is refused with std::bad_alloc, as for every other block.
bool Reserve(Script_bytes& bytes, size_t capacity) {
  if (capacity <= bytes.capacity) return true;
  if (!Budget_allows(capacity - bytes.capacity)) throw std::bad_alloc();
  void* grown = std::realloc(bytes.data, capacity);
  if (!grown) return false;
  Budget_take(capacity - bytes.capacity);
  bytes.data = static_cast<char*>(grown);
  bytes.capacity = capacity;
  return true;
}

bool Read_all(int fd, Script_bytes& bytes, std::string& reason) {
  // A regular file is read into room of its size; anything else into room
  // that doubles whenever it is full, so each byte is read once.
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    if (static_cast<uint64_t>(info.st_size) > max_script_bytes) {
      reason = "file is too large";
      return false;
    }
    if (!Reserve(bytes, static_cast<size_t>(info.st_size))) {
      reason = std::strerror(ENOMEM);
      return false;
    }
  }
  for (;;) {
    // Fill the room there is; when there is none, a small read tells
    // whether the file goes on, without growing the buffer first.
    char probe[1 << 12];
    const size_t room = bytes.capacity - bytes.size;
    char* target = room > 0 ? bytes.data + bytes.size : probe;
    const size_t want = room > 0 ? room : sizeof probe;
    ssize_t got;
    do got = read(fd, target, want);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
      reason = std::strerror(errno);
      return false;
    }
    if (got == 0) return true;
    if (room == 0) {
      // Past the limit by one byte at most: that is enough to refuse it.
      const auto grown = static_cast<size_t>(std::min<uint64_t>(std::max(2 * bytes.capacity, input_room), max_script_bytes + 1));
      if (!Reserve(bytes, std::max(grown, bytes.size + static_cast<size_t>(got)))) {
        reason = std::strerror(ENOMEM);
        return false;
      }
      std::memcpy(bytes.data + bytes.size, probe, static_cast<size_t>(got));
    }
    bytes.size += static_cast<size_t>(got);
    if (bytes.size > max_script_bytes) {
      reason = "file is too large";
      return false;
    }
  }
}

}  // namespace

Script_bytes::~Script_bytes() {
  std::free(data);
  Budget_give(capacity);
}

bool Read_script_file(const std::string& path, Script_bytes& bytes, std::string& reason) {
  if (path.find('\0') != std::string::npos) {
    // The system would open only the part before the NUL: a different path.
    reason = std::strerror(EINVAL);
    return false;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  bool ok;
  try {
    ok = Read_all(fd, bytes, reason);
  } catch (...) {
    close(fd);
    throw;
  }
  close(fd);
  return ok;
}
