#pragma once

#include <cstddef>
#include <functional>

#include "platform/text.h"

namespace formulon::platform {

// How work run aside ended.
enum class Aside {
  Answered,  // the answer is its text
  Stopped,   // stopped said so first: the child is killed and reaped
  NotRun,    // no child could be made, or it ended without a whole answer: nothing is known
};

// Runs work, a computation that cannot be cut short from within, in a forked copy of the program
// (ChildProcess::fork), and takes the text it makes back over the pipe, while this side asks
// stopped every AsidePollMs, holding the child while it asks (so that a poll that waits, as F1's
// help page waits for a key, holds the work as it would hold work done here); once stopped says
// so the child is killed and reaped at once.
// The child's texts count against a text pool of its own, as large as the program's whole pool,
// not against the program's free text memory; the answer, once here, counts as any text does.
// An answer longer than longest bytes is no answer.
inline constexpr int AsidePollMs = 5;
Aside runAside(const std::function<Text()>& work, const std::function<bool()>& stopped,
               std::size_t longest, Text& answer);

}  // namespace formulon::platform
