// The script file: opened once, read in full, closed.
#include "startup/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "arith/limits.h"

namespace {

bool Read_all(int fd, std::string& bytes, std::string& reason) {
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    if (static_cast<uint64_t>(info.st_size) > max_script_bytes) {
      reason = "file is too large";
      return false;
    }
    bytes.reserve(static_cast<size_t>(info.st_size));
  }
  for (;;) {
    // Fill the room there is; when there is none, a small read tells
    // whether the file goes on, without growing the buffer first.
    char probe[1 << 12];
    const size_t old_size = bytes.size();
    const size_t room = bytes.capacity() - old_size;
    if (room > 0) bytes.resize(old_size + room);
    char* target = room > 0 ? bytes.data() + old_size : probe;
    const size_t want = room > 0 ? room : sizeof probe;
    ssize_t got;
    do got = read(fd, target, want);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
      bytes.resize(old_size);
      reason = std::strerror(errno);
      return false;
    }
    if (room > 0) bytes.resize(old_size + static_cast<size_t>(got));
    else bytes.append(probe, static_cast<size_t>(got));
    if (got == 0) return true;
    if (bytes.size() > max_script_bytes) {
      reason = "file is too large";
      return false;
    }
  }
}

}  // namespace

bool Read_script_file(const std::string& path, std::string& bytes, std::string& reason) {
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
  const bool ok = Read_all(fd, bytes, reason);
  close(fd);
  return ok;
}
