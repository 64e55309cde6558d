// The code-point index of long texts.
#include "arith/text_index.h"

#include <algorithm>

namespace {

bool Is_lead(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// Bytes of the UTF-8 sequence that the lead byte starts.
uint64_t Sequence_bytes(char lead) {
  const auto c = static_cast<unsigned char>(lead);
  return c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
}

// Moves p n code points on.
const char* Step(const char* p, uint64_t n) {
  for (; n > 0; --n) p += Sequence_bytes(*p);
  return p;
}

// The code points that start in [p, end).
uint64_t Count_leads(const char* p, const char* end) {
  uint64_t n = 0;
  for (; p < end; ++p) n += Is_lead(*p);
  return n;
}

// Indexes the region until the prefix covers byte byte and code point
// point, or the whole region.
void Extend(Code_point_index& index, std::string_view region, uint64_t byte, uint64_t point) {
  if (index.starts.empty()) index.starts.push_back(0);
  const char* const begin = region.data();
  const char* const end = begin + region.size();
  while ((index.bytes < byte || index.points < point) && index.bytes < region.size()) {
    // On to the next indexed code point, or the region's end.
    const char* p = begin + index.bytes;
    uint64_t points = index.points;
    const uint64_t next = index.starts.size() * code_point_step;
    for (; points < next && p < end; ++points) p += Sequence_bytes(*p);
    index.bytes = static_cast<uint64_t>(p - begin);
    index.points = points;
    if (points == next) index.starts.push_back(index.bytes);
  }
}

}  // namespace

uint64_t Offset_after(Code_point_index& index, std::string_view region, uint64_t from, uint64_t n) {
  Extend(index, region, from, 0);
  const auto after = std::upper_bound(index.starts.begin(), index.starts.end(), from);
  const auto i = static_cast<uint64_t>(after - index.starts.begin()) - 1;
  const char* const begin = region.data();
  const uint64_t target = i * code_point_step + Count_leads(begin + index.starts[i], begin + from) + n;
  Extend(index, region, 0, target);
  const uint64_t j = target / code_point_step;
  return static_cast<uint64_t>(Step(begin + index.starts[j], target - j * code_point_step) - begin);
}

void Forget_past(Code_point_index& index, uint64_t size) {
  while (index.starts.size() > 1 && index.starts.back() > size) index.starts.pop_back();
  index.bytes = index.starts.back();
  index.points = (index.starts.size() - 1) * code_point_step;
}
