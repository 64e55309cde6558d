// Reading the script file whole into one buffer.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// A script's bytes, in storage that grows without being filled first.
struct Script_bytes {
  char* data = nullptr;  // from malloc
  size_t size = 0;
  size_t capacity = 0;

  Script_bytes() = default;
  Script_bytes(const Script_bytes&) = delete;
  Script_bytes& operator=(const Script_bytes&) = delete;
  ~Script_bytes();
};

inline std::string_view Script_text(const Script_bytes& bytes) { return {bytes.data, bytes.size}; }

// Reads the file at path into bytes, in time linear in its size whether
// it is a regular file, a pipe or a device. On failure returns false with
// the system's reason in reason. Throws std::bad_alloc when the script
// would pass the memory budget.
bool Read_script_file(const std::string& path, Script_bytes& bytes, std::string& reason);
