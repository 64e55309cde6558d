// Builds without line editing: lines are read as they arrive.
#include "startup/line_editing.h"

void Start_line_editing(Console&) {}
