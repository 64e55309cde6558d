// The JSON reader (a recursive descent with a depth limit) and writer.
#include "lsp/json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/utf8.h"

// Turns JSON text into a tree of Json values and such a tree back into text. Parse_json runs a
// Reader over the text, whose Value calls itself for items and members; its methods share the
// place reached, and the first one that fails makes the whole parse fail. Json_text walks a tree
// with Write, which sends strings and member names through Json_string. Lookups never fail: what
// is absent reads as a null value, so callers test only the value they end up with.
const Json& Json::operator[](std::string_view name) const {
  // One shared null lives until the program ends, so the returned reference stays valid and
  // lookups chain: a missing "range" gives null, and asking that for "start" gives null again.
  static const Json none;
  if (kind != Kind::object) return none;
  const auto found = members.find(std::string(name));
  return found == members.end() ? none : found->second;
}

int64_t Json::Integer_or(int64_t fallback) const {
  // The tests come before the cast because converting a double that int64_t cannot hold is
  // undefined. The negated comparison also catches NaN, which compares false with everything. 3.0
  // gives 3, while 2.5 and 1e300 give the fallback.
  if (kind != Kind::number || !(std::fabs(number) < 0x1p62) || std::trunc(number) != number) return fallback;
  return static_cast<int64_t>(number);
}

namespace {

// Messages nest a few levels; a body nested deeper is refused rather than
// read with a stack that deep.
constexpr int max_depth = 64;

struct Reader {
  std::string_view text;
  size_t at = 0;

  void Skip_space() {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
  }
  bool Literal(std::string_view word) {
    if (text.substr(at, word.size()) != word) return false;
    at += word.size();
    return true;
  }
  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  // Each digit shifts the earlier ones up by four bits: "00e9" goes 0, 0, 14, 14 * 16 + 9 = 233.
  // After a bad digit the place has already moved, so a caller that wants to go on must restore
  // it.
  bool Four_hex(uint32_t& unit) {
    if (at + 4 > text.size()) return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = Hex(text[at++]);
      if (h < 0) return false;
      unit = unit * 16 + static_cast<uint32_t>(h);
    }
    return true;
  }

  bool String(std::string& out) {
    if (at >= text.size() || text[at] != '"') return false;
    ++at;
    while (at < text.size()) {
      const char c = text[at++];
      if (c == '"') return true;
      // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
      // text would be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (at >= text.size()) return false;
      const char e = text[at++];
      switch (e) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          uint32_t unit;
          if (!Four_hex(unit)) return false;
          if (unit >= 0xD800 && unit < 0xDC00 && text.substr(at, 2) == "\\u") {
            const size_t back = at;
            at += 2;
            uint32_t low;
            if (Four_hex(low) && low >= 0xDC00 && low < 0xE000) {
              // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
              unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            } else {
              at = back;
              unit = 0xFFFD;
            }
          } else if (unit >= 0xD800 && unit < 0xE000) {
            unit = 0xFFFD;  // a lone surrogate
          }
          Append_code_point(out, unit);
          break;
        }
        default: return false;
      }
    }
    return false;
  }
  bool Number(Json& value) {
    const size_t start = at;
    if (at < text.size() && text[at] == '-') ++at;
    const auto Digits = [&] {
      const size_t from = at;
      while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
      return at > from;
    };
    // A leading zero ends the whole part: of "01" only the 0 is taken, and the 1 left over makes
    // the caller fail.
    if (at < text.size() && text[at] == '0') ++at;
    else if (!Digits()) return false;
    if (at < text.size() && text[at] == '.') {
      ++at;
      if (!Digits()) return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
      ++at;
      if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
      if (!Digits()) return false;
    }
    value.text = text.substr(start, at - start);
    // strtod needs a terminated string, which the copy in value.text is and a view into the
    // message is not.
    value.number = std::strtod(value.text.c_str(), nullptr);
    return true;
  }
  bool Value(Json& value, int depth) {
    if (depth > max_depth) return false;
    Skip_space();
    if (at >= text.size()) return false;
    switch (text[at]) {
      case 'n': value.kind = Json::Kind::null; return Literal("null");
      case 't': value.kind = Json::Kind::boolean; value.boolean = true; return Literal("true");
      case 'f': value.kind = Json::Kind::boolean; value.boolean = false; return Literal("false");
      case '"': value.kind = Json::Kind::string; return String(value.text);
      case '[': {
        value.kind = Json::Kind::array;
        ++at;
        Skip_space();
        if (at < text.size() && text[at] == ']') return ++at, true;
        while (true) {
          value.items.emplace_back();
          if (!Value(value.items.back(), depth + 1)) return false;
          Skip_space();
          if (at >= text.size()) return false;
          if (text[at] == ']') return ++at, true;
          // After a comma another item must follow: in "[1,]" the next Value call meets the
          // bracket, takes it for a number and fails.
          if (text[at++] != ',') return false;
        }
      }
      case '{': {
        value.kind = Json::Kind::object;
        ++at;
        Skip_space();
        if (at < text.size() && text[at] == '}') return ++at, true;
        while (true) {
          Skip_space();
          std::string name;
          if (!String(name)) return false;
          Skip_space();
          if (at >= text.size() || text[at++] != ':') return false;
          Json member;
          if (!Value(member, depth + 1)) return false;
          // When a name comes twice, the later member replaces the earlier one.
          value.members[std::move(name)] = std::move(member);
          Skip_space();
          if (at >= text.size()) return false;
          if (text[at] == '}') return ++at, true;
          if (text[at++] != ',') return false;
        }
      }
      default: value.kind = Json::Kind::number; return Number(value);
    }
  }
};

}  // namespace

bool Parse_json(std::string_view text, Json& value) {
  Reader reader{text};
  // String appends to what it is given, so a value used before has to be emptied first. After a
  // failed parse the value may hold part of a tree.
  value = Json();
  if (!reader.Value(value, 0)) return false;
  reader.Skip_space();
  return reader.at == text.size();
}

std::string Json_string(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const int length = Sequence_at(text.data() + i, text.data() + text.size());
      // Only one byte is replaced before looking again, so valid text right after a broken
      // sequence is kept.
      if (length <= 0) {
        out.append("\xEF\xBF\xBD");
        ++i;
      } else {
        out.append(text.substr(i, static_cast<size_t>(length)));
        i += static_cast<size_t>(length);
      }
      continue;
    }
    ++i;
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          out.append(escape);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
  return out;
}

namespace {

void Write(const Json& value, std::string& out) {
  switch (value.kind) {
    case Json::Kind::null: out.append("null"); return;
    case Json::Kind::boolean: out.append(value.boolean ? "true" : "false"); return;
    case Json::Kind::number: {
      // A number read keeps its digits: one past what a double holds
      // exactly (an id) comes back unchanged.
      if (!value.text.empty()) {
        // The digits win over the number: code that changes the number of a value that was read
        // must clear its text too, or the old digits are written.
        out.append(value.text);
      } else if (std::trunc(value.number) == value.number && std::fabs(value.number) < 0x1p53) {
        out.append(std::to_string(static_cast<int64_t>(value.number)));
      } else if (!std::isfinite(value.number)) {
        out.append("null");  // JSON has no infinity
      } else {
        char digits[32];
        // Seventeen significant digits are enough to read the same double back.
        std::snprintf(digits, sizeof digits, "%.17g", value.number);
        out.append(digits);
      }
      return;
    }
    case Json::Kind::string: out.append(Json_string(value.text)); return;
    case Json::Kind::array: {
      out.push_back('[');
      for (size_t i = 0; i < value.items.size(); ++i) {
        if (i) out.push_back(',');
        Write(value.items[i], out);
      }
      out.push_back(']');
      return;
    }
    case Json::Kind::object: {
      out.push_back('{');
      bool first = true;
      // The map keeps members sorted by name, so they are written in that order and not as they
      // were read.
      for (const auto& [name, member] : value.members) {
        if (!first) out.push_back(',');
        first = false;
        out.append(Json_string(name));
        out.push_back(':');
        Write(member, out);
      }
      out.push_back('}');
      return;
    }
  }
}

}  // namespace

std::string Json_text(const Json& value) {
  std::string out;
  Write(value, out);
  return out;
}
