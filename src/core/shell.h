#pragma once

#include <iosfwd>

#include "core/command_line.h"
#include "platform/output.h"

namespace formulon {

// The calculator from the shell, without the screen. The lines of -e and -b go one below the
// other on a fresh sheet and run as Enter and Ctrl+Enter run them; --print loads a working file
// (read only) and runs Enter on every line from the top; --factor runs the factor finder to the
// end on each number. Results go to out, one line each, and a note on every line that failed
// goes to err, all in UTF-8 (or, with --format json, one JSON object a line to out). A line that
// runs longer than the time limit is stopped as F1 stops it. Lines "-" (and the numbers of
// --factor, when none is given) are read from in.
//
// Returns the exit status: 0; 1 when a line failed (see shell.cpp for what counts), the text
// memory ran out or a write failed; 2 when the file of --print cannot be read.
int runShell(const CommandLine& options, std::istream& in, platform::Output& out,
             platform::Output& err);

}  // namespace formulon
