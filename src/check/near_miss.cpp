// The bounded edit distance (optimal string alignment) and the nearest
// candidate it picks.
#include "check/near_miss.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

constexpr size_t most_edits = 2;
constexpr size_t band = 2 * most_edits + 1;

// Which bytes a text holds.
struct Byte_set {
  std::array<uint64_t, 4> bits{};
  explicit Byte_set(std::string_view text) {
    for (const char c : text) bits[static_cast<unsigned char>(c) >> 6] |= uint64_t{1} << (c & 63);
  }
  bool Has(char c) const { return (bits[static_cast<unsigned char>(c) >> 6] >> (c & 63)) & 1; }
};

// The bytes of text that other does not hold at all: each one needs an
// edit of its own, so more than limit of them rule the pair out.
bool Too_many_strangers(std::string_view text, const Byte_set& other, size_t limit) {
  size_t strangers = 0;
  for (const char c : text)
    if (!other.Has(c) && ++strangers > limit) return true;
  return false;
}

}  // namespace

size_t Edit_distance(std::string_view a, std::string_view b, size_t limit) {
  limit = std::min(limit, most_edits);
  const size_t far = limit + 1;
  if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit) return far;
  // Row i holds the cells j = i - limit ... i + limit at j - i + limit;
  // cells outside the band, or outside b, count as too far.
  std::array<size_t, band> before, row, now;
  before.fill(far);
  row.fill(far);
  for (size_t j = 0; j <= std::min(limit, b.size()); ++j) row[j + limit] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    now.fill(far);
    size_t least = far;
    for (size_t k = 0; k <= 2 * limit; ++k) {
      if (i + k < limit) continue;
      const size_t j = i + k - limit;
      if (j > b.size()) break;
      size_t d = j == 0 ? i : far;
      if (j > 0) {
        d = row[k] + (a[i - 1] == b[j - 1] ? 0 : 1);
        if (k + 1 <= 2 * limit) d = std::min(d, row[k + 1] + 1);
        if (k > 0) d = std::min(d, now[k - 1] + 1);
        if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d = std::min(d, before[k] + 1);
      }
      now[k] = std::min(d, far);
      least = std::min(least, now[k]);
    }
    if (least > limit) return far;
    before = row;
    row = now;
  }
  return row[b.size() + limit - a.size()];
}

std::string_view Nearest_word(std::string_view word, std::span<const std::string_view> candidates) {
  std::string_view nearest;
  size_t best = most_edits + 1;
  const Byte_set in_word(word);
  for (const std::string_view candidate : candidates) {
    const size_t limit = std::min(word.size(), candidate.size()) <= 3 ? 1 : most_edits;
    const size_t apart = word.size() > candidate.size() ? word.size() - candidate.size() : candidate.size() - word.size();
    if (apart > limit || Too_many_strangers(candidate, in_word, limit) ||
        Too_many_strangers(word, Byte_set(candidate), limit) || candidate == word)
      continue;
    const size_t d = Edit_distance(word, candidate, limit);
    if (d <= limit && (d < best || (d == best && !nearest.empty() && nearest[0] != word[0] && candidate[0] == word[0]))) {
      best = d;
      nearest = candidate;
    }
  }
  return nearest;
}
