// The console: buffered lines on standard output, prompts, and lines read
// from standard input.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

// Output is buffered and handed on in chunks of this size.
constexpr size_t output_chunk = 1 << 16;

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
  // Written but not yet handed on: the first output_used bytes.
  std::unique_ptr<char[]> output_buffer{new char[output_chunk]};
  size_t output_used = 0;
  bool output_failed = false; // a write to output_fd failed; later output is dropped

  bool prompts_to_error = false;  // both ends are terminals: prompts go to fd 2
};

// A console on the process's standard streams.
void Open_standard_console(Console& console);

// Hands the buffered output on: writes it to output_fd, or adds it to
// output_bytes. False when writing failed, now or before.
bool Flush_output(Console& console);

// Appends bytes that the buffer has no room for.
void Write_output_slowly(Console& console, std::string_view bytes);

// Copies size bytes; a short copy is a few loads and stores that read
// nothing outside the source, instead of a call.
inline void Copy_bytes(char* to, const char* from, size_t size) {
  const auto Move = [&](size_t at, auto chunk) {
    std::memcpy(&chunk, from + at, sizeof chunk);
    std::memcpy(to + at, &chunk, sizeof chunk);
  };
  if (size >= 8 && size <= 16) {
    Move(0, uint64_t{});
    Move(size - 8, uint64_t{});
  } else if (size >= 4 && size < 8) {
    Move(0, uint32_t{});
    Move(size - 4, uint32_t{});
  } else if (size != 0) {  // an empty text may have no bytes at all
    std::memcpy(to, from, size);
  }
}

// Appends bytes to the output.
inline void Write_output(Console& console, std::string_view bytes) {
  if (bytes.size() > output_chunk - console.output_used) return Write_output_slowly(console, bytes);
  Copy_bytes(console.output_buffer.get() + console.output_used, bytes.data(), bytes.size());
  console.output_used += bytes.size();
}

// Appends text and a line end.
inline void Write_line(Console& console, std::string_view text) {
  if (text.size() >= output_chunk - console.output_used) {
    Write_output_slowly(console, text);
    return Write_output(console, "\n");
  }
  char* at = console.output_buffer.get() + console.output_used;
  Copy_bytes(at, text.data(), text.size());
  at[text.size()] = '\n';
  console.output_used += text.size() + 1;
}

// Room for size more bytes (size <= output_chunk) at the end of the
// output, flushing first when there is not enough; the caller writes
// there and passes the end of what it wrote to Commit_output.
inline char* Output_room(Console& console, size_t size) {
  if (size > output_chunk - console.output_used) Flush_output(console);
  return console.output_buffer.get() + console.output_used;
}
inline void Commit_output(Console& console, const char* end) {
  console.output_used = static_cast<size_t>(end - console.output_buffer.get());
}

enum class Read_result { line, ended, too_long, failed };

// Writes the prompt where the console convention puts it, then reads one
// line without its line end (LF or CR LF), as a view into the console's
// input that holds until the next read. Before a read that may wait for
// someone, everything written so far is handed on, the prompt included;
// a line already read ahead costs no write. Ended: input ended before any character of a line. Too long:
// the line has more than max_bytes (it is not read to its end). Failed:
// reading input_fd failed (Read_failure tells why).
Read_result Prompt_and_read(Console& console, std::string_view prompt, std::string_view& line, size_t max_bytes);

// "cannot read standard input: " and the reason of the failed read.
std::string Read_failure(const Console& console);

// With input from a regular file, moves the file's offset back over what
// was read but not taken, so that it stands just after the last line
// taken: the next reader of the file gets the rest.
void Give_back_input(Console& console);
