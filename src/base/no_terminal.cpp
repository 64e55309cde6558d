// Builds where no standard stream is a terminal, whatever the system says
// (Emscripten says every one is): the console then prompts and writes as
// on pipes, so that a page shows the bytes a pipe would get. A page that
// shows standard error apart asks for the note of an error's place there
// with GLORP_ERROR_NOTE=1, as a terminal on standard error would get; one
// that shows the output as it comes asks with GLORP_LINE_OUTPUT=1 for
// each line to be handed on as it ends (the bytes stay those of a pipe:
// prompts stay on standard output while standard input is no terminal).
#include <unistd.h>

#include <cstdlib>

#include "base/console.h"

extern "C" int isatty(int fd) {
  if (fd == 1) return std::getenv("GLORP_LINE_OUTPUT") != nullptr;
  return fd == 2 && std::getenv("GLORP_ERROR_NOTE") != nullptr;
}

// Called by the page once the output it shows is full: from then on the
// output goes in chunks again, as nobody sees its lines come.
extern "C" __attribute__((used, visibility("default"))) void Output_in_chunks() {
  console.line_by_line = false;
  console.output_check = console.output_failed;
}
