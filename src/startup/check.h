// glorp --check PATH...: each script loaded as a run loads it, walked by
// the check, and its findings placed at their lines and columns.
#pragma once
#include <string>
#include <vector>

#include "startup/session.h"

// Checks the scripts in turn, loaded as a run loads them: the
// report of each on standard output ("PATH:LINE:COL: error: ..." with
// the line and a caret when standard output is a terminal), the line of
// a script that cannot be read or split on standard error. Returns 0 when
// there are no findings, 1 when there are, 2 when a script cannot be read
// or a report cannot be written whole (said on standard error).
int Check_scripts(const std::vector<Script_source>& scripts);
