// The one door for error lines: write the fault's line, keep its code and
// the statement it came from for the note, end the run. Memory that runs
// out anywhere (operator new, the counted arrays, GMP once it has
// returned) is refused with std::bad_alloc, which the run and the session
// turn into their line here.
#pragma once
#include <cstdint>
#include <string_view>

#include "base/budget.h"
#include "base/faults.h"

// Thrown to end the run; carries the exit status.
struct Run_ended {
  int status;
};

// Thrown where a statement fails that does not know its own name (its
// output cannot be written, memory is refused): the run names it by the
// statement under way, the session by "file".
struct Statement_fault {
  Fault_code code;
};

// Writes the fault's line, "Error in WHAT" and ": DETAIL" when the table
// has a detail, as a line of the console's output: WHAT is the table's,
// or name where the table leaves it to the statement; the texts take the
// detail's places ("@"), text the first and more the second. Allocates
// nothing, so that it can say that memory ran out.
void Write_error_line(Fault_code code, std::string_view name, std::string_view text = {}, std::string_view more = {});

// The last error line written, without "Error in " and its line end (its
// first 480 bytes), for the trace.
std::string_view Last_error_line();

// The last fault's code, and the record of the statement it came from
// (no_fault_record for a fault before the run or outside a statement),
// which the run gives once the fault is raised.
constexpr uint32_t no_fault_record = UINT32_MAX;
Fault_code Last_fault_code();
uint32_t Last_fault_record();
void Set_fault_record(uint32_t record);

// The last fault's first text, whether its line shows it or not (the
// line read that is no integer), for the note: its first 480 bytes.
std::string_view Fault_text();

// While quiet (the note's work after an error line), a failure that
// cannot be unwound ends the process without a second line.
void Quiet_failures(bool quiet);

// Writes the error line, then ends the run with status 1.
[[noreturn]] void Fail(Fault_code code, std::string_view name = {}, std::string_view text = {},
                       std::string_view more = {});

// Where the run cannot be unwound (the system refused GMP a block, and
// GMP cannot be refused one): writes the line of the code, named by what
// the namer set below names, hands back unread input and ends the process
// with status 1.
[[noreturn]] void Fail_at_once(Fault_code code);

// Sets what Fail_at_once names: the statement under way, once the run
// sets it (interp/output.cpp); "file" until then.
void Name_failures_by(std::string_view (*namer)());

// Says on standard error that standard output could not be written
// ("glorp: " and the detail of output_failed), where no error line can.
void Write_lost_output_line();
