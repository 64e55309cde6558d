// Prompts read with line editing (libedit) at a terminal: arrows, Home,
// End and a history of the lines typed, and Tab completion of file names
// at the path prompt.
#pragma once
#include "base/console.h"

// Turns line editing on for the console when standard input, standard
// output and standard error are all terminals (the prompt and the line
// being edited show on standard error), the terminal is known to the
// terminal database and is not "dumb", and characters can be read as
// UTF-8. Otherwise the console keeps reading lines as they arrive.
void Start_line_editing(Console& console);
