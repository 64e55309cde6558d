// The one door for error lines: write the line, end the run. Memory that
// runs out anywhere (operator new, the counted arrays, GMP once it has
// returned) is refused with std::bad_alloc, which the run and the session
// turn into their line here.
#pragma once
#include <cstdint>
#include <string_view>

#include "base/budget.h"

// Thrown to end the run; carries the exit status.
struct Run_ended {
  int status;
};

// Writes "Error in WHAT" (and ": DETAIL" when there is one, DETAIL being
// detail followed by more) as a line of the console's output. Allocates
// nothing, so that it can say that memory ran out.
void Write_error_line(std::string_view what, std::string_view detail = {}, std::string_view more = {});

// The last error line written, without "Error in " and its line end (its
// first 480 bytes), for the note that explains it.
std::string_view Last_error_line();

// What the site that raises an error can leave for the note beyond the
// line: the text at fault (such as the line read that is no integer).
// Kept to 480 bytes; cleared by nothing but the next call.
void Note_fault_text(std::string_view text);
std::string_view Fault_text();

// Writes the error line, then ends the run with status 1.
[[noreturn]] void Fail(std::string_view what, std::string_view detail = {}, std::string_view more = {});

// Where the run cannot be unwound (the system refused GMP a block, and
// GMP cannot be refused one): writes "Error in WHAT: DETAIL", WHAT being
// what the namer set below names, hands back unread input and ends the
// process with status 1.
[[noreturn]] void Fail_at_once(std::string_view detail);

// Sets what Fail_at_once names: the statement under way, once the run
// sets it (interp/output.cpp); "file" until then.
void Name_failures_by(std::string_view (*namer)());

// Ends the run with "Error in WHAT: not enough memory" unless the memory
// budget has room for bytes more.
inline void Need_memory(uint64_t bytes, std::string_view what) {
  if (!Budget_allows(bytes)) Fail(what, "not enough memory");
}
