// The display form of values that are neither texts nor small integers.
#include "interp/output.h"

#include <string>

void Write_other_value_line(const Value& value) {
  std::string shown;
  Append_display(shown, value);
  Write_run_line(shown);
}
