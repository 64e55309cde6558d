// Console line operations over file descriptors or in-memory streams, and
// the end of the process by a signal on the standard console.
#include "base/console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/fail.h"
#include "base/shown_text.h"

Console console;

namespace {

constexpr size_t input_chunk = 1 << 16;

// Waits until fd is ready for events; a descriptor that never becomes
// ready shows as ready, so that the next call says why.
void Wait_for(int fd, short events) {
  pollfd polled{fd, events, 0};
  while (poll(&polled, 1, -1) < 0 && errno == EINTR) {
  }
}

// Writes all the bytes, waiting for room when fd does not block. Only
// async-signal-safe calls: a signal handler writes with it too.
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
// there is none. (memrchr only reads memory: a signal handler uses it too.)
size_t Complete_lines(const char* bytes, size_t used) {
  const void* last = used > 0 ? memrchr(bytes, '\n', used) : nullptr;
  return last ? static_cast<size_t>(static_cast<const char*>(last) - bytes) + 1 : 0;
}

// ---- The end by a signal ----

constexpr int end_signals[] = {SIGINT, SIGTERM, SIGHUP};

// The console is on the standard streams: a signal handler writes out
// what waits in its buffer.
volatile sig_atomic_t standard_open = 0;
sigset_t caught_signals;                     // the end signals that On_end_signal catches
volatile sig_atomic_t pending_signal = 0;    // caught during a write, acted on after it

// From now on the caught signals take their default action: a second one
// ends the process at once.
void Stop_catching() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  for (int number : end_signals)
    if (sigismember(&caught_signals, number)) sigaction(number, &action, nullptr);
}

// Writes out the complete lines waiting in the standard console's buffer
// and ends the process by the signal. Async-signal-safe; called with no
// write of the buffer under way.
[[noreturn]] void End_by_signal(int number) {
  Stop_catching();
  sigprocmask(SIG_UNBLOCK, &caught_signals, nullptr);
  if (standard_open) {
    const size_t used = console.output_used;
    const size_t errors_used = console.errors_used;
    std::atomic_signal_fence(std::memory_order_acquire);
    Write_fully(STDOUT_FILENO, console.output.bytes, Complete_lines(console.output.bytes, used));
    if (console.errors_fd >= 0 && !console.errors_failed)
      Write_fully(console.errors_fd, console.errors.bytes, Complete_lines(console.errors.bytes, errors_used));
  }
  raise(number);
  _exit(128 + number);  // not reached: the default action ends the process
}

extern "C" void On_end_signal(int number) {
  if (console.output.flushing.load() || console.errors.flushing.load()) {
    // The write under way may already have handed on part of its bytes,
    // which only it will learn: it goes on to its end, and then the
    // process ends by this signal.
    const int saved_errno = errno;
    pending_signal = number;
    Stop_catching();
    errno = saved_errno;
    return;
  }
  End_by_signal(number);
}

// After a write: ends the process by a signal that came during it.
void Act_on_pending_signal() {
  if (pending_signal != 0) End_by_signal(pending_signal);
}

void Catch_end_signals() {
  standard_open = 1;
  sigemptyset(&caught_signals);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = On_end_signal;
  action.sa_flags = SA_RESTART;
  for (int number : end_signals) sigaddset(&action.sa_mask, number);
  for (int number : end_signals) {
    struct sigaction old;
    // A signal ignored from the start (a background job's) stays ignored.
    if (sigaction(number, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    sigaddset(&caught_signals, number);
    sigaction(number, &action, nullptr);
  }
}

// ---- Handing output on ----

// After a write to output_fd: once one fails, later output is dropped,
// and the lines written for the run look at it.
void Note_write(Console& console, bool written) {
  if (written) return;
  console.output_failed = true;
  console.output_check = true;
}

// Hands on the first end bytes of the buffer and moves the rest to its
// front.
void Hand_on_front(Console& console, size_t end) {
  if (end == 0) return;
  Output_buffer& out = console.output;
  out.flushing.store(true);
  if (console.output_fd < 0) console.output_bytes.append(out.bytes, end);
  else if (!console.output_failed) Note_write(console, Write_fully(console.output_fd, out.bytes, end));
  const size_t used = console.output_used;
  std::memmove(out.bytes, out.bytes + end, used - end);
  console.output_used = used - end;
  out.flushing.store(false);
}

// The bytes a pipe on standard output is made to hold: a writer that
// hands on a chunk while the reader still takes the one before goes on
// at once, where a pipe of the usual 64 KiB would hold it up at every
// chunk. 1 MiB is as large as an ordinary user may make a pipe.
constexpr int output_pipe_bytes = 1 << 20;
static_assert(output_pipe_bytes >= 2 * static_cast<int>(output_chunk));

// When output_fd is a pipe, makes it hold several chunks. Done the first
// time the buffer is full or more than it holds is written at once, so
// that a run with little output asks nothing; a pipe already as large, or
// one that cannot be made larger, stays as it is.
void Grow_output_pipe(Console& console) {
  console.output_pipe_grown = true;
  struct stat output;
  if (console.output_fd < 0 || fstat(console.output_fd, &output) != 0 || !S_ISFIFO(output.st_mode)) return;
  const int held = fcntl(console.output_fd, F_GETPIPE_SZ);
  if (held >= 0 && held < output_pipe_bytes) fcntl(console.output_fd, F_SETPIPE_SZ, output_pipe_bytes);
}

// Hands on bytes that are not in the buffer, after all that is.
void Hand_on_bytes(Console& console, std::string_view bytes) {
  if (!console.output_pipe_grown) Grow_output_pipe(console);
  Hand_on_front(console, console.output_used);
  if (console.output_fd < 0) {
    console.output_bytes.append(bytes);
    return;
  }
  if (console.output_failed) return;
  Output_buffer& out = console.output;
  out.flushing.store(true);
  Note_write(console, Write_fully(console.output_fd, bytes.data(), bytes.size()));
  out.flushing.store(false);
}

// Hands on the complete lines of the buffer; the rest of the last stays.
void Hand_on_lines(Console& console) {
  Output_buffer& out = console.output;
  Hand_on_front(console, Complete_lines(out.bytes, console.output_used));
}

// Room for size bytes (size <= output_chunk), handing on the complete
// lines first, and all that waits when that is not enough.
void Make_room_in_output_buffer(Console& console, size_t size) {
  if (size <= output_chunk - console.output_used) return;
  if (!console.output_pipe_grown) Grow_output_pipe(console);
  Hand_on_lines(console);
  if (size > output_chunk - console.output_used)
    Hand_on_front(console, console.output_used);  // a line longer than the buffer
}

// Appends bytes for which there is room.
void Append(Console& console, std::string_view bytes) {
  Output_buffer& out = console.output;
  const size_t used = console.output_used;
  Copy_bytes(out.bytes + used, bytes.data(), bytes.size());
  Publish_output(console, used + bytes.size());
}

// Hands on the error lines waiting.
void Hand_on_errors(Console& console) {
  const size_t used = console.errors_used;
  if (used == 0) return;
  console.errors.flushing.store(true);
  if (console.errors_fd >= 0 && !console.errors_failed && !Write_fully(console.errors_fd, console.errors.bytes, used))
    console.errors_failed = true;
  console.errors_used = 0;
  console.errors.flushing.store(false);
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

// A line read with line editing, which shows the prompt itself.
Read_result Read_edited_line(Console& console, std::string_view prompt, std::string_view& line, size_t max_bytes) {
  Flush_output(console);
  if (!console.edit_line(console, prompt, line)) {
    Write_fully(2, "\n", 1);
    return Read_result::ended;
  }
  return line.size() > max_bytes ? Read_result::too_long : Read_result::line;
}

// Writes the prompt on standard error, after all the output so far, when
// both ends are terminals; otherwise into the output. A prompt is a word of
// the script: on a terminal its controls are shown, never obeyed, while a
// pipe or a file gets its bytes as they are.
void Show_prompt(Console& console, std::string_view prompt) {
  std::string shown;
  if (console.prompts_to_error || console.line_by_line) {
    Append_shown_text(shown, prompt);
    prompt = shown;
  }
  if (console.prompts_to_error) {
    Flush_output(console);
    Write_fully(2, prompt.data(), prompt.size());
  } else {
    Write_output(console, prompt);
  }
}

// Takes the line of size bytes from the first byte not taken, which a LF
// follows: without its line end (LF, or CR LF).
Read_result Take_ended_line(Console& console, size_t size, std::string_view& line, size_t max_bytes) {
  const char* start = console.input_bytes.data() + console.input_start;
  console.input_start += size + 1;
  if (size > 0 && start[size - 1] == '\r') --size;
  if (size > max_bytes) return Read_result::too_long;
  line = std::string_view(start, size);
  return Read_result::line;
}

// After input ended with available bytes not taken and no line end among
// them: the last line, without a line end, or why there is none.
Read_result Take_last_line(Console& console, size_t available, std::string_view& line, size_t max_bytes) {
  if (console.prompts_to_error) Write_fully(2, "\n", 1);
  if (console.input_error != 0) return Read_result::failed;
  if (available == 0) return Read_result::ended;
  if (available > max_bytes) return Read_result::too_long;
  // Reading may have moved the bytes.
  line = std::string_view(console.input_bytes).substr(console.input_start, available);
  console.input_start += available;
  return Read_result::line;
}

// Reads one line of input, reading more until a line end or the end of
// input; each byte is searched for a line end once.
Read_result Read_line(Console& console, std::string_view& line, size_t max_bytes) {
  size_t searched = 0;
  for (;;) {
    const char* start = console.input_bytes.data() + console.input_start;
    const size_t available = console.input_bytes.size() - console.input_start;
    const void* newline = std::memchr(start + searched, '\n', available - searched);
    if (newline != nullptr)
      return Take_ended_line(console, static_cast<size_t>(static_cast<const char*>(newline) - start), line, max_bytes);
    // Past the limit and a CR, the line is too long wherever it ends: stop
    // reading it rather than hold all of it.
    if (available > max_bytes + 1) return Read_result::too_long;
    searched = available;
    if (!Read_more(console)) return Take_last_line(console, available, line, max_bytes);
  }
}

}  // namespace

void Open_standard_console() {
  if (standard_open) return;
  console.input_fd = 0;
  console.output_fd = 1;
  console.errors_fd = 2;
  console.prompts_to_error = isatty(0) && isatty(1);
  // Line by line on a terminal, as someone watches it.
  console.line_by_line = console.output_check = isatty(1);
  struct stat input;
  console.input_is_file = fstat(0, &input) == 0 && S_ISREG(input.st_mode);
  Catch_end_signals();
}

void Open_memory_console(std::string_view input) {
  // The signal handler writes the console's buffer to standard output:
  // it must never find an in-memory console's bytes there.
  if (standard_open) std::abort();
  console.input_fd = -1;
  console.input_bytes.assign(input);
  console.input_start = 0;
  console.input_ended = true;
  console.input_error = 0;
  console.input_is_file = false;
  console.output_fd = -1;
  console.output_bytes.clear();
  console.output_used = 0;
  console.output_failed = console.line_by_line = console.output_check = false;
  console.output_pipe_grown = false;
  console.prompts_to_error = false;
  console.errors_fd = -1;
  console.errors_used = 0;
  console.errors_failed = false;
  console.edit_line = nullptr;
  console.complete_paths = false;
}

void Open_check_console() {
  Open_memory_console({});
  console.output_fd = 2;
}

sigset_t End_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int number : end_signals) sigaddset(&set, number);
  return set;
}

bool Flush_output(Console& console) {
  Hand_on_front(console, console.output_used);
  Act_on_pending_signal();
  return !console.output_failed;
}

void Write_error_lines(Console& console, std::string_view lines) {
  if (lines.size() > output_chunk - console.errors_used) Hand_on_errors(console);
  if (lines.size() > output_chunk) {
    // More than the buffer holds goes straight on.
    console.errors.flushing.store(true);
    if (console.errors_fd >= 0 && !console.errors_failed && !Write_fully(console.errors_fd, lines.data(), lines.size()))
      console.errors_failed = true;
    console.errors.flushing.store(false);
  } else {
    const size_t used = console.errors_used;
    Copy_bytes(console.errors.bytes + used, lines.data(), lines.size());
    std::atomic_signal_fence(std::memory_order_release);
    console.errors_used = used + lines.size();
  }
  Act_on_pending_signal();
}

bool Flush_error_lines(Console& console) {
  Hand_on_errors(console);
  Act_on_pending_signal();
  return !console.errors_failed;
}

bool Write_all(int fd, std::string_view bytes) { return Write_fully(fd, bytes.data(), bytes.size()); }

bool Write_report(std::string_view report) {
  if (Write_all(STDOUT_FILENO, report)) return true;
  Write_lost_output_line();
  return false;
}

void Write_output_slowly(Console& console, std::string_view bytes) {
  if (bytes.size() <= output_chunk) {
    Make_room_in_output_buffer(console, bytes.size());
    Append(console, bytes);
  } else {
    Hand_on_bytes(console, bytes);  // more than the buffer holds goes straight on
  }
  Act_on_pending_signal();
}

void Write_line_slowly(Console& console, std::string_view text) {
  if (text.size() < output_chunk) {
    Make_room_in_output_buffer(console, text.size() + 1);
    Append(console, text);
  } else {
    Hand_on_bytes(console, text);
  }
  Append(console, "\n");
  // A signal during the writes ends the process only now, so that a line
  // handed on in parts ends with its line end.
  Act_on_pending_signal();
}

void Write_out_lines(Console& console) {
  Hand_on_lines(console);
  Act_on_pending_signal();
}

void Make_output_room(Console& console, size_t size) {
  Make_room_in_output_buffer(console, size);
  Act_on_pending_signal();
}

Read_result Prompt_and_read(Console& console, std::string_view prompt, std::string_view& line, size_t max_bytes) {
  if (console.edit_line) return Read_edited_line(console, prompt, line, max_bytes);
  Show_prompt(console, prompt);
  return Read_line(console, line, max_bytes);
}

std::string Read_failure(const Console& console) {
  return std::strerror(console.input_error);
}

void Give_back_input(Console& console) {
  const size_t unread = console.input_bytes.size() - console.input_start;
  if (!console.input_is_file || unread == 0) return;
  if (lseek(console.input_fd, -static_cast<off_t>(unread), SEEK_CUR) < 0) return;
  console.input_bytes.clear();
  console.input_start = 0;
  console.input_ended = false;
}
