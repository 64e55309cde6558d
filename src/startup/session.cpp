// Start-up: the path prompt, reading and splitting the script, and the run.
#include "startup/session.h"

#include <new>
#include <string>
#include <utility>

#include "base/fail.h"
#include "base/limits.h"
#include "base/utf8.h"
#include "interp/run_state.h"
#include "startup/error_note.h"
#include "startup/script_file.h"
#include "startup/words.h"

namespace {

// Runs body with the session's console as the run's, turning the end of
// the run into an exit status. The run state is emptied afterwards unless
// the process is about to end anyway.
enum class After_run { reset, keep };
template <typename Body>
int With_console(Console& session_console, After_run after, Body body) {
  std::swap(console, session_console);
  Follow_standard_output(console);
  int status = 0;
  try {
    // Memory that runs out before the run (Run has its own line for
    // that) is the script's.
    try {
      body();
    } catch (const std::bad_alloc&) {
      Fail("file", "not enough memory");
    }
  } catch (const Run_ended& ended) {
    status = ended.status;
  }
  Give_back_input(console);
  Flush_output(console);
  std::swap(console, session_console);
  Follow_standard_output(session_console);
  if (after == After_run::reset) Reset_run_state();
  return status;
}

// Makes the run state of the script: its words and an empty store.
void Load_script(std::string_view script, std::string_view shown_path) {
  if (!Is_valid_utf8(script)) {
    std::string detail(shown_path);
    detail.append(" is not UTF-8 text");
    Fail("file", detail);
  }
  Reset_run_state();
  Split_words(script, file_words, word_dictionary);
  Clear_memory(word_dictionary.infos.size());
}

void Start_script(std::string_view script, std::string_view shown_path) {
  Load_script(script, shown_path);
  Run();
}

// Reads the script file; its line when it cannot be read.
void Read_script(const std::string& path, Script_bytes& script) {
  std::string reason;
  if (!Read_script_file(path, script, reason)) Fail("file", "cannot read " + path + ": " + reason);
}

}  // namespace

int Run_script_text(std::string_view script, std::string_view shown_path, Console& session_console) {
  return With_console(session_console, After_run::reset, [&] { Start_script(script, shown_path); });
}

int Run_session(Console& session_console, const char* given_path) {
  // Words are views into the script, and the run state is kept to the
  // end of the process: freeing a big script's words one by one would
  // only cost time.
  static Script_bytes script;
  return With_console(session_console, After_run::keep, [&] {
    std::string_view path_line;
    if (given_path) {
      path_line = given_path;
      if (path_line.size() > max_path_bytes) Fail("file", "path is too long");
    } else {
      console.complete_paths = true;
      const Read_result read = Prompt_and_read(console, "File directory: ", path_line, max_path_bytes);
      console.complete_paths = false;
      switch (read) {
        case Read_result::ended: Fail("file", "no path given");
        case Read_result::too_long: Fail("file", "path is too long");
        case Read_result::failed: Fail("file", Read_failure(console));
        case Read_result::line: break;
      }
    }
    const std::string path(path_line);
    Read_script(path, script);
    try {
      Start_script(Script_text(script), path);
    } catch (const Run_ended&) {
      Note_error_place(path, Script_text(script));
      throw;
    }
  });
}

int Run_words_session(Console& session_console, std::string_view words) {
  return With_console(session_console, After_run::keep, [&] {
    try {
      Start_script(words, "-e");
    } catch (const Run_ended&) {
      Note_error_place("-e", words);
      throw;
    }
  });
}

int With_loaded_script(Console& session_console, const std::string& path,
                       const std::function<void(std::string_view script)>& use) {
  Script_bytes script;
  return With_console(session_console, After_run::reset, [&] {
    Read_script(path, script);
    Load_script(Script_text(script), path);
    use(Script_text(script));
  });
}
