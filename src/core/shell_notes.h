#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"
#include "state/eval_events.h"
#include "state/text_pool.h"

namespace formulon {

// The words of the notes the calculator from the shell writes about a line.

// A formula as a note shows it: in UTF-8, with control characters escaped ("\n", "\t", "\x1b")
// rather than drawn as glyphs or sent raw, and cut after 80 characters with "…" and its length.
std::string echoedText(const Text& cp437);

// A line of input as a note shows it: as echoedText shows its code page 437 form, or, when it has
// none, with what is no UTF-8 escaped.
std::string echoedInput(std::string_view utf8);

// What the shell says when the text memory runs short: it stops there.
inline constexpr std::string_view MemoryFullNote =
    "the text memory is full; stopped (--text-memory gives it more)";

// Runs step; when the text memory runs out during it, returns the note that says so.
template <class Step>
std::optional<std::string> memoryFullDuring(Step step) {
  try {
    step();
  } catch (const TextMemoryFull&) {
    return std::string(MemoryFullNote);
  }
  return std::nullopt;
}

// Where the first event of the evaluation of sheet line own happened and what it was, as in
// "column 3: '&' cannot be used here"; another line reached through a reference is named ("in
// line 4, column 2: ...").
std::string eventNote(const EvalEvent& event, int own);

// Why a line of UTF-8 has no code page 437 form, as in "byte 3: not UTF-8" or "column 2: U+20AC
// has no code page 437 form".
std::string unreadableNote(std::string_view utf8);

}  // namespace formulon
