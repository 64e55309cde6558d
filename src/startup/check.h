// glorp --check: words of a script that are almost surely mistakes,
// found without running it.
#pragma once
#include <string>

// Reads the script at path and puts in report one note for each finding
// (path, line and column, what is wrong, the line and a caret), in the
// order of the script. Returns 0 when there is nothing to report, 1 when
// there is, and 2 when the script cannot be read or is not UTF-8 text
// (report then holds the error line that a run would write).
int Check_script_file(const std::string& path, std::string& report);
