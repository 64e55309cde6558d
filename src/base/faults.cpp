// The names of the fault codes.
#include "base/faults.h"

std::string_view Fault_name(Fault_code code) {
  // Built from the same list as the enum, in the same order, so a code's value is its index here.
  static constexpr std::string_view names[] = {
#define GLORP_FAULT_NAME(code, what, detail) #code,
      GLORP_FAULTS(GLORP_FAULT_NAME)
#undef GLORP_FAULT_NAME
  };
  return names[static_cast<size_t>(code)];
}

std::string Fault_line_text(Fault_code code, std::string_view name, std::string_view text,
                            std::string_view second_text) {
  const Fault_line& line = Line_of(code);
  std::string out(line.what.empty() ? name : line.what);
  if (line.detail.empty()) return out;
  out += ": ";
  bool first = true;
  for (const char c : line.detail) {
    if (c != '@') {
      out.push_back(c);
      continue;
    }
    // The first "@" takes text, later ones second_text: "cannot read @: @" with "a" and "b" gives
    // "cannot read a: b".
    out += first ? text : second_text;
    first = false;
  }
  return out;
}
