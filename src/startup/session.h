// One run of the interpreter: the path prompt, the script, the end.
//
// The startup room (src/startup) is the top one: the command line, the
// session, reading and splitting the script, the check and the notes. It
// includes every room below it, and nothing includes it but the entry
// point, the tests and the fuzz target.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "base/console.h"

// Asks for the script path on the console unless the command line gave it
// (path not null), reads and runs the script; an error line is followed
// by a note of where the error is, on standard error when that is a
// terminal. Returns the exit status: 0 after a normal end, 1 after an
// error line. Once in a process, which then ends without freeing the run
// state.
int Run_session(Console& session_console, const char* path = nullptr);

// Runs the script text (bytes that may be invalid) on the console, as
// after a path prompt; returns the exit status. The text must outlive the
// call. For in-process use, such as fuzzing.
int Run_script_text(std::string_view script, std::string_view shown_path, Console& session_console);

// Runs the words given on the command line (glorp -e) as the script, its
// place named "-e" in notes; returns the exit status as Run_session does.
int Run_words_session(Console& session_console, std::string_view words);

// Reads the script at path and makes the run state of its words as a run
// does, then calls use with its text instead of running it. A script that
// cannot be read or split (its limits and memory included) gets the run's
// error line on the console; returns 0 after use, else that line's status.
int With_loaded_script(Console& session_console, const std::string& path,
                       const std::function<void(std::string_view script)>& use);
