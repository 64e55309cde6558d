// The names of the fault codes.
#include "base/faults.h"

std::string_view Fault_name(Fault_code code) {
  static constexpr std::string_view names[] = {
#define GLORP_FAULT_NAME(code, what, detail) #code,
      GLORP_FAULTS(GLORP_FAULT_NAME)
#undef GLORP_FAULT_NAME
  };
  return names[static_cast<size_t>(code)];
}
