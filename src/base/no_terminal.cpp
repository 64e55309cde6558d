// Builds where no standard stream is a terminal, whatever the system says
// (Emscripten says every one is): the console then prompts and writes as
// on pipes, so that a page shows the bytes a pipe would get.
#include <unistd.h>

extern "C" int isatty(int) { return 0; }
