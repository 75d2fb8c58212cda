#pragma once

#include <string>

namespace formulon {

// Every text of the program (sheet lines, search texts, formula texts, big-number operands and
// results) is a byte string in code page 437. UTF-8 exists only at the edges: terminal input and
// output, key scripts and screen dumps. One name for all of them, so that a counting allocator can
// later measure every text against the fixed text pool without touching the users.
using Text = std::string;

}  // namespace formulon
