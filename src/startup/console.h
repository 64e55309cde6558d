// The console: buffered lines on standard output, prompts, and lines read
// from standard input.
#pragma once
#include <string>
#include <string_view>

struct Console {
  int input_fd = -1;          // -1: input is only what input_bytes holds
  std::string input_bytes;    // read but not yet taken
  size_t input_start = 0;     // first byte of input_bytes not yet taken
  bool input_ended = false;

  int output_fd = -1;         // -1: output collects in output_bytes
  std::string output_bytes;   // written but not yet flushed
  bool output_failed = false; // a write to output_fd failed; later output is dropped

  bool prompts_to_error = false;   // both ends are terminals: prompts go to fd 2
  bool flush_before_prompt = true; // someone may be waiting at the other end
};

// A console on the process's standard streams.
void Open_standard_console(Console& console);

// Output is written out in chunks of this size.
constexpr size_t output_chunk = 1 << 16;

// Writes buffered output to output_fd. False when that failed.
bool Flush_output(Console& console);

// Ends a line whose text the caller appended to output_bytes itself.
inline void End_line(Console& console) {
  console.output_bytes.push_back('\n');
  if (console.output_bytes.size() >= output_chunk && console.output_fd >= 0) Flush_output(console);
}

// A line too long for the buffer goes out directly.
void Write_long_line(Console& console, std::string_view text);

// Appends text and a line end to the output.
inline void Write_line(Console& console, std::string_view text) {
  if (text.size() >= output_chunk) return Write_long_line(console, text);
  console.output_bytes.append(text);
  End_line(console);
}

enum class Read_result { line, ended, too_long };

// Writes the prompt where the console convention puts it, making it and
// everything before it visible, then reads one line without its line end
// (LF or CR LF). Ended: input ended before any character of a line. Too
// long: the line has more than max_bytes (it is not read to its end).
Read_result Prompt_and_read(Console& console, std::string_view prompt, std::string& line, size_t max_bytes);
