// Reading and writing framed messages.
#include "lsp/rpc.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

#include "base/budget.h"
#include "base/console.h"

namespace {

// Reads more into the buffer; false at the end of the input.
bool Fill(Rpc_input& input) {
  if (input.ended) return false;
  if (input.taken > 0 && input.taken == input.buffer.size()) {
    input.buffer.clear();
    input.taken = 0;
  } else if (input.taken > (size_t{1} << 16)) {
    input.buffer.erase(0, input.taken);
    input.taken = 0;
  }
  char block[65536];
  while (true) {
    const ssize_t got = read(input.fd, block, sizeof block);
    if (got > 0) {
      input.buffer.append(block, static_cast<size_t>(got));
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // An input that does not block: the client has more to send.
      pollfd ready{input.fd, POLLIN, 0};
      while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
      }
      continue;
    }
    input.ended = true;
    return false;
  }
}

// The next header line without its line end, cut at the limit; false at
// the end of the input.
bool Read_line(Rpc_input& input, std::string& line, bool& too_long) {
  line.clear();
  too_long = false;
  while (true) {
    const size_t newline = input.buffer.find('\n', input.taken);
    const size_t end = newline == std::string::npos ? input.buffer.size() : newline;
    const size_t room = max_header_line_bytes - std::min(max_header_line_bytes, line.size());
    const size_t part = std::min(room, end - input.taken);
    line.append(input.buffer, input.taken, part);
    if (end - input.taken > part) too_long = true;
    if (newline != std::string::npos) {
      input.taken = newline + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    input.taken = input.buffer.size();
    if (!Fill(input)) return false;
  }
}

bool Case_blind_prefix(std::string_view line, std::string_view prefix) {
  if (line.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = line[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The number of the Content-Length header's value; false when it is none.
bool Length_of(std::string_view value, uint64_t& length) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  if (value.empty() || value.size() > 19) return false;
  length = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return false;
    length = length * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

}  // namespace

Frame_result Read_frame(Rpc_input& input, std::string& body) {
  while (input.skip > 0) {
    if (input.taken == input.buffer.size() && !Fill(input)) return Frame_result::ended;
    const size_t part = static_cast<size_t>(std::min<uint64_t>(input.skip, input.buffer.size() - input.taken));
    input.taken += part;
    input.skip -= part;
  }
  std::string line;
  bool too_long = false, have_length = false, bad = false;
  uint64_t length = 0;
  size_t lines = 0;
  // The header block: lines up to an empty one. Empty lines before any
  // header are passed over.
  while (true) {
    if (!Read_line(input, line, too_long)) return Frame_result::ended;
    if (line.empty() && !too_long) {
      if (lines == 0) continue;
      break;
    }
    ++lines;
    if (too_long) {
      bad = true;
    } else if (Case_blind_prefix(line, "content-length:")) {
      uint64_t value;
      if (Length_of(std::string_view(line).substr(15), value)) {
        have_length = true;
        length = value;
      } else {
        bad = true;
      }
    }
  }
  if (bad || !have_length) return Frame_result::bad_header;
  // A body is held twice at most (its bytes, and the texts read out of
  // them): one that the budget cannot hold so is passed over unread.
  if (length > Budget_left() / 2) {
    input.skip = length;
    return Frame_result::too_large;
  }
  body.clear();
  // Memory the budget promised may still be refused: the rest of the body
  // is then passed over like a body too large, so that the next read
  // begins at the next header.
  try {
    body.reserve(static_cast<size_t>(length));
    while (input.buffer.size() - input.taken < length) {
      // Large bodies move to the body as they come, not through the buffer.
      body.append(input.buffer, input.taken, std::string::npos);
      length -= input.buffer.size() - input.taken;
      input.taken = input.buffer.size();
      if (!Fill(input)) return Frame_result::ended;
    }
    body.append(input.buffer, input.taken, static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    std::string().swap(body);
    input.skip = length;
    return Frame_result::too_large;
  }
  input.taken += static_cast<size_t>(length);
  return Frame_result::message;
}

bool Write_frame(int fd, std::string_view body) {
  std::string frame = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  frame.append(body);
  return Write_all(fd, frame);
}
