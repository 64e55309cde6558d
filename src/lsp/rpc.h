// JSON-RPC framing on file descriptors: messages of a "Content-Length: N"
// header block and N bytes of body, read and written whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A header line longer than this is no header of this protocol: the
// block it is in is passed over.
constexpr size_t max_header_line_bytes = 8192;

struct Rpc_input {
  int fd = 0;
  std::string buffer;  // read and not yet taken
  size_t taken = 0;    // of buffer
  bool ended = false;  // the input is closed (or failed)
  uint64_t skip = 0;   // bytes of a refused body still to pass over
};

enum class Frame_result : uint8_t {
  message,    // body holds one message
  bad_header, // a header block without a Content-Length that is a number
  too_large,  // the Content-Length is past the memory budget: the body is passed over unread, as the next read begins
  ended,      // the input closed
};

// Reads the next message's body. A body longer than the budget allows is
// read through and dropped, never held.
Frame_result Read_frame(Rpc_input& input, std::string& body);

// Writes the body with its header; false when the output failed.
bool Write_frame(int fd, std::string_view body);
