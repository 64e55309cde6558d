// One run of the interpreter: the path prompt, the script, the end.
//
// The startup room (src/startup) is the top one: the command line, the
// session, the check and the notes; loading the script is below it
// (src/load). It includes every room below it, and nothing includes it
// but the entry point, the tests and the fuzz target.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <utility>

// On the console opened on the standard streams: asks for the script path
// unless the command line gave it (path not null), reads and runs the
// script; an error line is followed by a note of where the error is, on
// standard error when that is a terminal. Then ends the process: status 0
// after a normal end, 1 after an error line or when standard output could
// not be written (Write_lost_output_line says so on standard error). It
// never returns, so a process holds one session: the run
// state and the script it views are never freed, but taken back by the
// system at once.
[[noreturn]] void Run_session(const char* path = nullptr);

// The same for the words given on the command line (glorp -e) as the
// script, its place named "-e" in notes.
[[noreturn]] void Run_words_session(std::string_view words);

// Ends the process as a session whose memory ran out before it could
// start ("Error in file: not enough memory", status 1), on the standard
// streams.
[[noreturn]] void End_session_without_memory();

// Runs the script text (bytes that may be invalid) on the console as it
// is, as after a path prompt, and empties the run state; returns the exit
// status. The text must outlive the call. For in-process use, such as
// fuzzing.
int Run_script_text(std::string_view script, std::string_view shown_path);

// A script to load: the file at path, or the words given on the command
// line (glorp -e), named path ("-e") in reports.
struct Script_source {
  std::string path;
  bool given_words = false;
  std::string words;

  // A path stands for the file at it.
  Script_source(std::string file) : path(std::move(file)) {}
  Script_source(std::string name, std::string given)
      : path(std::move(name)), given_words(true), words(std::move(given)) {}
};

// Reads the script (a file, or the words given) and makes the run state
// of its words as a run does, then calls use with its text instead of
// running it, and empties the run state. A script that cannot be read or
// split (its limits and memory included) gets the run's error line on the
// console; returns 0 after use, else that line's status.
int With_loaded_script(const Script_source& source, const std::function<void(std::string_view script)>& use);
