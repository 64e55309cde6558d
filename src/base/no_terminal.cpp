// Builds where no standard stream is a terminal, whatever the system says
// (Emscripten says every one is): the console then prompts and writes as
// on pipes, so that a page shows the bytes a pipe would get. A page that
// shows standard error apart asks for the note of an error's place there
// with GLORP_ERROR_NOTE=1, as a terminal on standard error would get.
#include <unistd.h>

#include <cstdlib>

extern "C" int isatty(int fd) { return fd == 2 && std::getenv("GLORP_ERROR_NOTE") != nullptr; }
