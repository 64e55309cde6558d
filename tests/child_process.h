// A child process of a test: started with the argument words, environment
// and standard streams the test asks for, every signal at its default;
// typed to, read while it runs, sent signals and reaped with its status.
// At its deadline it is killed and the test fails: no test waits for ever.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Where one standard stream of the child goes.
struct Child_stream {
  enum class Kind { pipe, terminal, file, descriptor };
  Kind kind = Kind::pipe;
  std::string path = {};     // file: read as standard input, made anew as an output
  int fd = -1;               // descriptor: one the test holds (and closes itself)
  // pipe: the child's end does not block; terminal (as standard input):
  // the child's terminal does not block, for every stream on it.
  bool nonblocking = false;
};

// A pipe between the test and the child.
Child_stream Stream_pipe(bool nonblocking = false);
// The pseudo-terminal that every stream on a terminal shares. It neither
// echoes what is typed nor changes line ends (as long as the child leaves
// its modes alone): what is read from it is exactly what the child wrote
// there. The child leads a session of its own with it as its controlling
// terminal.
Child_stream Stream_terminal();
Child_stream Stream_file(std::string path);
Child_stream Stream_descriptor(int fd);
Child_stream Stream_null();

struct Child_setup {
  std::vector<std::string> argv = {GLORP_BINARY};  // argv[0] is the file executed
  std::vector<std::string> environment = {};       // when set, the whole environment
  Child_stream input = Stream_pipe();
  Child_stream output = Stream_pipe();
  Child_stream errors = Stream_pipe();
  std::vector<int> ignored_signals = {};  // ignored from the start, as in a background job
  std::chrono::milliseconds time_limit{10000};  // the deadline, from the start
  uint64_t address_space_kib = 0;  // when set, the child's RLIMIT_AS (as `ulimit -v` sets it)
  uint64_t data_kib = 0;           // when set, the child's RLIMIT_DATA (as `ulimit -d` sets it)
  unsigned short terminal_columns = 0;  // when set, the pseudo-terminal's width (24 rows)
};

// A child that a test leaves without Finish (an assertion failed) is
// killed.
struct Child {
  pid_t pid = -1;              // -1 once reaped
  int master = -1;             // the terminal's master, when a stream is on it
  int input_pipe = -1;         // the write end of standard input's pipe
  int output_pipe = -1;        // the read end of standard output's pipe
  int errors_pipe = -1;        // the read end of standard error's pipe
  bool input_on_terminal = false;
  std::string typed = {};      // typed and not yet taken by standard input, from typed_taken on
  size_t typed_taken = 0;      // of typed: taken already (kept until all is, so a large input is not moved again at each write)
  bool typing_done = false;    // standard input's pipe closes once typed is written
  std::string terminal = {};   // what has been read from the terminal
  std::string output = {};     // from standard output's pipe
  std::string errors = {};     // from standard error's pipe
  std::string command = {};    // the argument words, for messages
  std::chrono::steady_clock::time_point deadline = {};
  int status = -1;             // once reaped: the exit status, or 128 + signal
  bool signalled = false;      // ended by a signal
  bool killed = false;         // killed at the deadline

  Child() = default;
  Child(Child&& other) noexcept;
  Child& operator=(Child&&) = delete;
  ~Child();
};

Child Start_child(const Child_setup& setup);

// Types text on standard input (its pipe or the terminal). What does not
// fit now is written as the child takes it, while the test reads; what
// the child never takes is dropped once it has closed its end.
void Type(Child& child, std::string_view text);

// Reads what has come (at most max_bytes from each read end) and writes
// what standard input takes of what was typed, waiting up to wait_ms for
// something, never past the deadline. False once every read end is closed
// and nothing typed waits for standard input, or the deadline has passed.
bool Read_some(Child& child, int wait_ms, size_t max_bytes = SIZE_MAX);

// Reads until what the sink holds ends with text; fails the test when it
// has not by the deadline. Waiting is only a guard against a child that
// never writes it: the result does not depend on how fast anything runs.
bool Read_until(Child& child, std::string Child::*sink, std::string_view text);

// False (and a failure) when the child is reaped already or kill fails.
bool Send_signal(Child& child, int number);

// Whether the child ends (and is reaped) within that time, never waiting
// past the deadline. 0: whether it has ended.
bool Wait_for_end(Child& child, std::chrono::milliseconds within);

// Closes standard input's pipe once what was typed is written, reads
// everything to the end and reaps the child; at the deadline it is killed
// and the test fails.
void Finish(Child& child);
