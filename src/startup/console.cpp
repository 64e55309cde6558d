// Console line operations over file descriptors or in-memory streams.
#include "startup/console.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr size_t input_chunk = 1 << 16;

// Waits until fd is ready for events; a descriptor that never becomes
// ready shows as ready, so that the next call says why.
void Wait_for(int fd, short events) {
  pollfd polled{fd, events, 0};
  while (poll(&polled, 1, -1) < 0 && errno == EINTR) {
  }
}

// Writes all the bytes, waiting for room when fd does not block.
bool Write_fully(int fd, const char* p, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, p, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        Wait_for(fd, POLLOUT);
        continue;
      }
      return false;
    }
    p += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// The end of the last complete line among the first used bytes; 0 when
// there is none.
size_t Complete_lines(const char* bytes, size_t used) {
  const void* last = used > 0 ? memrchr(bytes, '\n', used) : nullptr;
  return last ? static_cast<size_t>(static_cast<const char*>(last) - bytes) + 1 : 0;
}

// ---- Handing output on ----

// Hands on the first end bytes of the buffer and moves the rest to its
// front.
void Hand_on_front(Console& console, size_t end) {
  if (end == 0) return;
  Output_buffer& out = *console.output;
  if (console.output_fd < 0) console.output_bytes.append(out.bytes, end);
  else if (!console.output_failed) console.output_failed = !Write_fully(console.output_fd, out.bytes, end);
  const size_t used = out.used.load(std::memory_order_relaxed);
  std::memmove(out.bytes, out.bytes + end, used - end);
  out.used.store(used - end, std::memory_order_relaxed);
}

// Hands on bytes that are not in the buffer, after all that is.
void Hand_on_bytes(Console& console, std::string_view bytes) {
  Hand_on_front(console, console.output->used.load(std::memory_order_relaxed));
  if (console.output_fd < 0) {
    console.output_bytes.append(bytes);
    return;
  }
  if (console.output_failed) return;
  console.output_failed = !Write_fully(console.output_fd, bytes.data(), bytes.size());
}

// Hands on the complete lines of the buffer; the rest of the last stays.
void Hand_on_lines(Console& console) {
  Output_buffer& out = *console.output;
  Hand_on_front(console, Complete_lines(out.bytes, out.used.load(std::memory_order_relaxed)));
}

// Room for size bytes (size <= output_chunk), handing on the complete
// lines first, and all that waits when that is not enough.
void Make_room(Console& console, size_t size) {
  Output_buffer& out = *console.output;
  if (size <= output_chunk - out.used.load(std::memory_order_relaxed)) return;
  Hand_on_lines(console);
  if (size > output_chunk - out.used.load(std::memory_order_relaxed))
    Hand_on_front(console, out.used.load(std::memory_order_relaxed));  // a line longer than the buffer
}

// Appends bytes for which there is room.
void Append(Output_buffer& out, std::string_view bytes) {
  const size_t used = out.used.load(std::memory_order_relaxed);
  Copy_bytes(out.bytes + used, bytes.data(), bytes.size());
  out.used.store(used + bytes.size(), std::memory_order_release);
}

// ---- Reading ----

// Reads more input; false when there is none, or reading failed.
bool Read_more(Console& console) {
  if (console.input_ended || console.input_fd < 0) return false;
  // Someone may be waiting to see the output before answering it.
  if (!console.input_is_file) Flush_output(console);
  if (console.input_start > 0) {
    console.input_bytes.erase(0, console.input_start);
    console.input_start = 0;
  }
  const size_t old_size = console.input_bytes.size();
  console.input_bytes.resize(old_size + input_chunk);
  ssize_t got;
  for (;;) {
    got = read(console.input_fd, console.input_bytes.data() + old_size, input_chunk);
    if (got >= 0) break;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      Wait_for(console.input_fd, POLLIN);
      continue;
    }
    console.input_error = errno;
    break;
  }
  console.input_bytes.resize(old_size + static_cast<size_t>(got > 0 ? got : 0));
  if (got <= 0) {
    console.input_ended = true;
    return false;
  }
  return true;
}

}  // namespace

void Open_standard_console(Console& console) {
  console.input_fd = 0;
  console.output_fd = 1;
  console.prompts_to_error = isatty(0) && isatty(1);
  // Line by line on a terminal, as someone watches it.
  if (isatty(1)) console.output->line_limit = 0;
  struct stat input;
  console.input_is_file = fstat(0, &input) == 0 && S_ISREG(input.st_mode);
}

bool Flush_output(Console& console) {
  Hand_on_front(console, console.output->used.load(std::memory_order_relaxed));
  return !console.output_failed;
}

void Write_output_slowly(Console& console, std::string_view bytes) {
  if (bytes.size() <= output_chunk) {
    Make_room(console, bytes.size());
    Append(*console.output, bytes);
  } else {
    Hand_on_bytes(console, bytes);  // more than the buffer holds goes straight on
  }
}

void Write_line_slowly(Console& console, std::string_view text) {
  Output_buffer& out = *console.output;
  if (text.size() < output_chunk) {
    Make_room(console, text.size() + 1);
    Append(out, text);
  } else {
    Hand_on_bytes(console, text);
  }
  Append(out, "\n");
  if (out.used.load(std::memory_order_relaxed) > out.line_limit) Hand_on_lines(console);
}

void Write_out_lines(Console& console) { Hand_on_lines(console); }

void Make_output_room(Console& console, size_t size) { Make_room(console, size); }

Read_result Prompt_and_read(Console& console, std::string_view prompt, std::string_view& line, size_t max_bytes) {
  if (console.prompts_to_error) {
    Flush_output(console);
    Write_fully(2, prompt.data(), prompt.size());
  } else {
    Write_output(console, prompt);
  }

  size_t searched = 0;
  for (;;) {
    const char* start = console.input_bytes.data() + console.input_start;
    const size_t available = console.input_bytes.size() - console.input_start;
    const void* newline = std::memchr(start + searched, '\n', available - searched);
    if (newline != nullptr) {
      size_t size = static_cast<size_t>(static_cast<const char*>(newline) - start);
      console.input_start += size + 1;
      if (size > 0 && start[size - 1] == '\r') --size;
      if (size > max_bytes) return Read_result::too_long;
      line = std::string_view(start, size);
      return Read_result::line;
    }
    // Past the limit and a CR, the line is too long wherever it ends: stop
    // reading it rather than hold all of it.
    if (available > max_bytes + 1) return Read_result::too_long;
    searched = available;
    if (!Read_more(console)) {
      if (console.input_error != 0) return Read_result::failed;
      if (available == 0) return Read_result::ended;
      if (available > max_bytes) return Read_result::too_long;
      // A last line without a line end. Reading may have moved the bytes.
      line = std::string_view(console.input_bytes).substr(console.input_start, available);
      console.input_start += available;
      return Read_result::line;
    }
  }
}

std::string Read_failure(const Console& console) {
  return std::string("cannot read standard input: ") + std::strerror(console.input_error);
}

void Give_back_input(Console& console) {
  const size_t unread = console.input_bytes.size() - console.input_start;
  if (!console.input_is_file || unread == 0) return;
  if (lseek(console.input_fd, -static_cast<off_t>(unread), SEEK_CUR) < 0) return;
  console.input_bytes.clear();
  console.input_start = 0;
  console.input_ended = false;
}
