// Start-up: the path prompt, reading and splitting the script, and the run.
#include "startup/session.h"

#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "base/console.h"
#include "base/fail.h"
#include "base/limits.h"
#include "base/shown_text.h"
#include "base/utf8.h"
#include "interp/run_state.h"
#include "interp/trace.h"
#include "load/places.h"
#include "load/script_file.h"
#include "load/words.h"
#include "startup/error_note.h"
#include "startup/first_findings.h"

namespace {

// A path as an error line names it: the line may reach a terminal, where
// a control in the path must show and not act.
std::string Shown_path(std::string_view path) {
  std::string shown;
  Append_shown_text(shown, path);
  return shown;
}

// Runs body on the console, turning the end of the run into an exit
// status; what was read and not taken is handed back, what was written is
// handed on.
template <typename Body>
int Status_of(Body body) {
  int status = 0;
  try {
    // Memory that runs out before the run (Run has its own line for
    // that) is the script's.
    try {
      body();
    } catch (const std::bad_alloc&) {
      Fail(Fault_code::not_enough_memory, "file");
    } catch (const Statement_fault& fault) {
      Fail(fault.code, "file");
    }
  } catch (const Run_ended& ended) {
    status = ended.status;
  }
  Give_back_input(console);
  Flush_output(console);
  return status;
}

// Ends the process after a session on the standard streams. A run whose
// output or trace could not be written whole did not succeed.
[[noreturn]] void End_session(int status) {
  if (!Flush_error_lines(console)) {
    Write_all(2, "glorp: cannot write standard error\n");
    status = 1;
  }
  if (!Flush_output(console)) {
    Write_lost_output_line();
    status = 1;
  }
  std::_Exit(status);
}

// Makes the run state of the script: its words and an empty store.
void Load_script(std::string_view script, std::string_view shown_path) {
  if (!Is_valid_utf8(script)) {
    Fail(Fault_code::script_not_utf8, {}, Shown_path(shown_path));
  }
  Reset_run_state();
  Split_words(script, file_words, word_dictionary);
  word_places.clear();
  if (trace_run) Record_word_places(script, word_places);
  Clear_memory(word_dictionary.infos.size());
}

void Start_script(std::string_view script, std::string_view shown_path) {
  Load_script(script, shown_path);
  Run();
}

// Runs the script, after the check's warnings at a terminal; an error
// line is followed by the note of its place.
void Run_noted(std::string_view script, std::string_view shown_path, bool from_words = false) {
  try {
    Load_script(script, shown_path);
    Show_first_findings(script, shown_path, from_words);
    Run();
  } catch (const Run_ended&) {
    Note_error_place(shown_path, script, from_words);
    throw;
  }
}

// Reads the script file at path; its line when it cannot be read.
void Read_script(const std::string& path, Script_bytes& script) {
  std::string reason;
  if (!Read_script_file(path, script, reason)) Fail(Fault_code::unreadable_script, {}, Shown_path(path), reason);
}

// The script's path: the command line's (given_path not null), or the
// line typed at the path prompt.
std::string Script_path(const char* given_path) {
  std::string_view path_line;
  if (given_path) {
    path_line = given_path;
    if (path_line.size() > max_path_bytes) Fail(Fault_code::path_too_long);
    return std::string(path_line);
  }
  console.complete_paths = true;
  const Read_result read = Prompt_and_read(console, "File directory: ", path_line, max_path_bytes);
  console.complete_paths = false;
  switch (read) {
    case Read_result::ended: Fail(Fault_code::no_path);
    case Read_result::too_long: Fail(Fault_code::path_too_long);
    case Read_result::failed: Fail(Fault_code::input_failed, "file", Read_failure(console));
    case Read_result::line: break;
  }
  return std::string(path_line);
}

}  // namespace

int Run_script_text(std::string_view script, std::string_view shown_path) {
  const int status = Status_of([&] { Start_script(script, shown_path); });
  Reset_run_state();
  return status;
}

void Run_session(const char* given_path) {
  // Words are views into the script, which lives as long as the process:
  // freeing a big script's words one by one would only cost time.
  Script_bytes script;
  End_session(Status_of([&] {
    const std::string path = Script_path(given_path);
    Read_script(path, script);
    Run_noted(Script_text(script), path);
  }));
}

void Run_words_session(std::string_view words) { End_session(Status_of([&] { Run_noted(words, "-e", true); })); }

int With_loaded_script(const Script_source& source, const std::function<void(std::string_view script)>& use) {
  Script_bytes script;
  const int status = Status_of([&] {
    std::string_view text = source.words;
    if (!source.given_words) {
      Read_script(source.path, script);
      text = Script_text(script);
    }
    Load_script(text, source.path);
    use(text);
  });
  Reset_run_state();
  return status;
}

void End_session_without_memory() {
  Open_standard_console();
  End_session(Status_of([] { Fail(Fault_code::not_enough_memory, "file"); }));
}
