// Reading the script file whole into one buffer.
#pragma once
#include <string>

// Reads the file at path into bytes. On failure returns false with the
// system's reason in reason.
bool Read_script_file(const std::string& path, std::string& bytes, std::string& reason);
