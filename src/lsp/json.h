// A small JSON reader and writer for the language server's messages: a
// value tree read from a message body, and texts written with escapes.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct Json {
  enum class Kind : uint8_t { null, boolean, number, string, array, object };
  Kind kind = Kind::null;
  bool boolean = false;
  double number = 0;
  std::string text;                 // string; a number's digits as written
  std::vector<Json> items;          // array
  std::map<std::string, Json> members;  // object

  // The member of an object, or a null value when there is none.
  const Json& operator[](std::string_view name) const;
  bool Is_null() const { return kind == Kind::null; }
  bool Is_string() const { return kind == Kind::string; }
  bool Is_number() const { return kind == Kind::number; }
  bool Is_object() const { return kind == Kind::object; }
  bool Is_array() const { return kind == Kind::array; }
  // A number as a whole number of 64 bits, fallback when it is none.
  int64_t Integer_or(int64_t fallback) const;
};

// Reads one JSON text, white space around it allowed; false when the text
// is no JSON (or nests deeper than a message ever needs).
bool Parse_json(std::string_view text, Json& value);

// The text as a JSON string, quotes and escapes included. Bytes that are
// no valid UTF-8 are written as U+FFFD.
std::string Json_string(std::string_view text);

// Writes the value as compact JSON.
std::string Json_text(const Json& value);
