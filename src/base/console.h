// The console: buffered lines on standard output, prompts, and lines read
// from standard input, and the lines of a report or a trace. On the
// process's standard streams it also ends the process on SIGINT, SIGTERM
// and SIGHUP, after writing out every complete line produced so far, on
// standard output and on standard error alike. Every write waits for room
// on a descriptor that does not block: nothing is dropped but what cannot
// be written at all, and that is said.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>

#include "base/copy_bytes.h"

// Output is buffered and handed on in chunks of about this size. A pipe
// that takes it holds several chunks (see Grow_output_pipe), so that the
// writer goes on while the reader takes the last one.
constexpr size_t output_chunk = 1 << 18;

// The bytes of output not yet handed on.
struct Output_buffer {
  // Bytes here may be on their way out: a signal handler leaves them to
  // the write under way.
  std::atomic<bool> flushing{false};
  char bytes[output_chunk];
};

struct Console {
  int input_fd = -1;          // -1: input is only what input_bytes holds
  std::string input_bytes;    // read but not yet taken
  size_t input_start = 0;     // first byte of input_bytes not yet taken
  bool input_ended = false;
  int input_error = 0;        // the errno of a read of input_fd that failed; 0: none
  // input_fd is a regular file: nobody waits at a prompt for the output,
  // and what was read but not taken can be given back.
  bool input_is_file = false;

  int output_fd = -1;         // -1: output collects in output_bytes
  std::string output_bytes;   // all that an in-memory console has written
  Output_buffer output;
  // output.bytes[0, output_used) wait to be handed on. Here, not in the
  // buffer, as it is read and written for every line; volatile, as a
  // signal handler reads it.
  volatile size_t output_used = 0;
  bool output_failed = false; // a write to output_fd failed; later output is dropped
  bool output_pipe_grown = false;  // output has outgrown the buffer once: a pipe on output_fd was made larger
  bool line_by_line = false;  // standard output is a terminal: each line is handed on as it ends
  // output_failed or line_by_line: a line of the run's output needs a
  // look once it is written (one test for both, made anyway).
  bool output_check = false;

  bool prompts_to_error = false;  // both ends are terminals: prompts go to fd 2

  // Lines for standard error that are output of their own (a trace's),
  // buffered like the output. Only complete lines are added, so a signal
  // writes all that waits.
  int errors_fd = -1;         // -1: error lines are dropped
  Output_buffer errors;
  volatile size_t errors_used = 0;  // errors.bytes[0, errors_used) wait
  bool errors_failed = false; // a write to errors_fd failed; later error lines are dropped

  // Set when prompts are read with line editing at a terminal: shows the
  // prompt, reads a line and gives it without its line end, as a view
  // that holds until the next read; false at the end of input.
  bool (*edit_line)(const Console& console, std::string_view prompt, std::string_view& line) = nullptr;
  bool complete_paths = false;  // line editing completes file names

  Console() = default;
  Console(const Console&) = delete;  // the one console stays where it is
  Console& operator=(const Console&) = delete;
};

// The console of the process: its output lines, prompts and lines read.
// There is no other, and it never moves: the signal handler and every
// writer reach it by name, with nothing to install or follow. It starts
// in memory, with nothing to read and output collecting in output_bytes,
// until one of the two below opens it.
extern Console console;

// Opens the console on the process's standard streams, once: a later call
// does nothing. Its output is handed on line by line when standard output
// is a terminal (by those who write lines, through output_check), and in
// chunks that end at a line end otherwise. From here on, SIGINT, SIGTERM
// and SIGHUP (those not ignored from the start) write out the complete
// lines waiting and end the process by the signal; a second one ends it
// at once.
void Open_standard_console();

// Opens the console in memory, for in-process runs: input is these bytes
// and nothing after them, output collects in output_bytes, all that the
// console held before is dropped. Once the console is on the standard
// streams it stays there: a call after Open_standard_console aborts.
void Open_memory_console(std::string_view input);

// Opens the console for the check: error lines go to standard error, and
// there is nothing to read. Not after Open_standard_console.
void Open_check_console();

// The signals that end the process on the standard console: threads that
// must never run their handler start with these blocked.
sigset_t End_signal_set();

// Hands all the buffered output on: writes it to output_fd, or adds it to
// output_bytes. False when writing failed, now or before.
bool Flush_output(Console& console);

// Appends bytes that the buffer has no room for.
void Write_output_slowly(Console& console, std::string_view bytes);

// Appends text and a line end where the buffer has no room for them.
void Write_line_slowly(Console& console, std::string_view text);

// Appends complete lines (each ending in a line feed) for standard error,
// handed on a chunk at a time.
void Write_error_lines(Console& console, std::string_view lines);

// Hands on the error lines waiting. False when writing them failed, now
// or before.
bool Flush_error_lines(Console& console);

// Writes all the bytes to fd, waiting for room when fd does not block.
// False when a write fails.
bool Write_all(int fd, std::string_view bytes);

// Writes a report (--help, the check's findings) on standard output
// whole. When it cannot be, says so on standard error
// (Write_lost_output_line) and gives false: what was written is not the report.
bool Write_report(std::string_view report);

// Hands on the complete lines waiting; the rest of the last line stays.
void Write_out_lines(Console& console);

// Makes room for size more bytes (size <= output_chunk), handing on what
// waits: the complete lines, and all of it when that is not enough.
void Make_output_room(Console& console, size_t size);

// Counts the bytes written into the buffer as output: a signal handler
// that sees the new count sees the bytes too.
inline void Publish_output(Console& console, size_t used) {
  std::atomic_signal_fence(std::memory_order_release);
  console.output_used = used;
}

// Appends bytes to the output.
inline void Write_output(Console& console, std::string_view bytes) {
  Output_buffer& out = console.output;
  const size_t used = console.output_used;
  if (bytes.size() > output_chunk - used) return Write_output_slowly(console, bytes);
  Copy_bytes(out.bytes + used, bytes.data(), bytes.size());
  Publish_output(console, used + bytes.size());
}

// Appends text and a line end.
inline void Write_line(Console& console, std::string_view text) {
  Output_buffer& out = console.output;
  const size_t used = console.output_used;
  if (text.size() >= output_chunk - used) return Write_line_slowly(console, text);
  char* at = out.bytes + used;
  Copy_bytes(at, text.data(), text.size());
  at[text.size()] = '\n';
  Publish_output(console, used + text.size() + 1);
}

// Room for size more bytes (size <= output_chunk) at the end of the
// output, handing on what waits first when there is not enough; the
// caller writes there and passes the end of what it wrote to
// Commit_output.
inline char* Output_room(Console& console, size_t size) {
  Output_buffer& out = console.output;
  if (size > output_chunk - console.output_used) Make_output_room(console, size);
  return out.bytes + console.output_used;
}
inline void Commit_output(Console& console, const char* end) {
  Publish_output(console, static_cast<size_t>(end - console.output.bytes));
}

enum class Read_result { line, ended, too_long, failed };

// Writes the prompt where the console convention puts it, then reads one
// line without its line end (LF or CR LF), as a view into the console's
// input that holds until the next read. Before a read that may wait for
// someone, everything written so far is handed on, the prompt included;
// a line already read ahead costs no write. Ended: input ended before any
// character of a line. Too long: the line has more than max_bytes (it is
// not read to its end). Failed: reading input_fd failed (Read_failure
// tells why). When the prompt went to standard error and input ends during
// the read, a line break follows it there, so that what comes next starts
// a line.
Read_result Prompt_and_read(Console& console, std::string_view prompt, std::string_view& line, size_t max_bytes);

// Why the last read of standard input failed (the system's words).
std::string Read_failure(const Console& console);

// With input from a regular file, moves the file's offset back over what
// was read but not taken, so that it stands just after the last line
// taken: the next reader of the file gets the rest.
void Give_back_input(Console& console);
