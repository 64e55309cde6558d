// Marker lines written into the console's buffer, one at a time and in
// runs, starting at every place near the buffer's end, on an in-memory
// console: every byte comes out once, in order.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/console.h"
#include "interp/output.h"

namespace {

const std::string marker = "33333333333333\n";

std::string Markers(uint64_t count) {
  std::string lines;
  for (uint64_t i = 0; i < count; ++i) lines += marker;
  return lines;
}

// A buffer filled to used bytes: whole lines, then a prompt left open
// when asked (a prompt has no line end).
std::string Filled(size_t used, bool open_prompt) {
  const size_t prompt = open_prompt ? 3 : 0;
  std::string before;
  if (used > prompt) before = std::string(used - prompt - 1, 'a') + "\n";
  if (open_prompt) before += ">>>";
  Write_output(console, before);
  EXPECT_EQ(console.output_used, before.size());
  return before;
}

std::string Flushed() {
  Flush_output(console);
  std::string out = console.output_bytes;
  console.output_bytes.clear();
  return out;
}

TEST(Marker_lines, One_at_a_time_at_every_place_near_the_end) {
  Open_memory_console({});
  for (size_t used = output_chunk - 40; used <= output_chunk; ++used)
    for (const bool open_prompt : {false, true}) {
      SCOPED_TRACE(testing::Message() << used << (open_prompt ? " with a prompt" : ""));
      const std::string before = Filled(used, open_prompt);
      for (int i = 0; i < 4; ++i) Write_marker_line();
      Write_line(console, "end");
      EXPECT_EQ(Flushed(), before + Markers(4) + "end\n");
    }
}

// Runs as long as the buffer holds and longer, around the block of 64 KiB
// they are copied from (4,369 lines), from an empty buffer and from one
// with room for a line or less.
TEST(Marker_lines, Runs_of_every_size) {
  Open_memory_console({});
  const uint64_t block = (1 << 16) / marker.size();
  const uint64_t counts[] = {0, 1, 2, block - 1, block, block + 1, 3 * block, output_chunk / marker.size() + 1,
                             5 * output_chunk / marker.size() + 7};
  const size_t fills[] = {0, 1, output_chunk - 16, output_chunk - 15, output_chunk - 14, output_chunk - 1};
  for (const uint64_t count : counts)
    for (const size_t used : fills)
      for (const bool open_prompt : {false, true}) {
        if (open_prompt && used < 4) continue;
        SCOPED_TRACE(testing::Message() << count << " lines after " << used << (open_prompt ? " with a prompt" : ""));
        const std::string before = Filled(used, open_prompt);
        Write_marker_lines(count);
        Write_line(console, "end");
        const std::string out = Flushed();
        ASSERT_EQ(out.size(), before.size() + count * marker.size() + 4);
        EXPECT_TRUE(out == before + Markers(count) + "end\n");
      }
}

}  // namespace
