/*
 * Turns the one-byte codes that end a visit of the line editor into commands of the main loop, and
 * finds the row of a big-number command by either of its two characters. commandOfCode asks the
 * key table first and the big-number operators only after it, so a code found in both acts as the
 * key command. The searches run over constant tables and change no state.
 */
#include "state/commands.h"

#include <algorithm>
#include <array>

#include "platform/platform.h"

namespace formulon {

namespace {

namespace key = platform::keycode;
namespace scan = platform::scan;

struct CommandCode {
  std::uint8_t code;
  Command command;
};

// The codes the line editor hands back, most of them the scan codes of the keys that give them
// (the others: Ctrl+Left in column 1 gives Up's, Ctrl+A and Ctrl+X give Shift+F4's, every
// other control character Ctrl+Right's).
constexpr auto CommandCodes = std::to_array<CommandCode>({
    {key::Enter, Command::Evaluate},
    {key::Escape, Command::Escape},
    {key::CtrlL, Command::FindNext},
    {scan::AltI, Command::InsertLine},
    {scan::Left, Command::ToEndOfPreviousLine},
    {key::Backspace, Command::JoinWithLineAbove},
    {scan::AltD, Command::DeleteLine},
    {scan::F3, Command::ToggleMoveMode},
    {scan::F9, Command::ToggleExtendedView},
    {scan::AltN, Command::NarrowSheet},
    {scan::AltF, Command::FindPrompt},
    {scan::Up, Command::LineUp},
    {scan::Down, Command::LineDown},
    {scan::ShiftF4, Command::ScrollUp},
    {scan::CtrlRight, Command::ScrollDown},
    {scan::PgUp, Command::PageUp},
    {scan::PgDn, Command::PageDown},
    {scan::CtrlPgUp, Command::HalfwayUp},
    {scan::CtrlPgDn, Command::HalfwayDown},
    {scan::CtrlHome, Command::FirstLine},
    {scan::CtrlEnd, Command::LastLine},
    {scan::AltZ, Command::SplitLine},
    {scan::AltB, Command::SplitLine},
    {scan::AltC, Command::DuplicateLine},
    {scan::AltU, Command::Undo},
    {scan::AltY, Command::Redo},
    {scan::AltW, Command::CopyValue},
    {scan::AltL, Command::CopyText},
    {scan::AltA, Command::Recalculate},
    {scan::F10, Command::Exit},
});

// The entry whose first character or operator (field) is value.
const BigOperator* findBigOperator(char BigOperator::*field, char value) {
  // field picks the member compared, so one search serves both directions: as first, '!' finds the
  // factorial row; as op, '%' finds the same row.
  const auto found = std::find_if(BigOperators.begin(), BigOperators.end(),
                                  [&](const BigOperator& entry) { return entry.*field == value; });
  return found != BigOperators.end() ? &*found : nullptr;
}

}  // namespace

Command commandOfCode(std::uint8_t code) {
  for (const CommandCode& entry : CommandCodes) {
    if (entry.code == code) return entry.command;
  }
  // The table stores the pound sign through the same cast, so its code matches whether char is
  // signed or not.
  const bool bigOperator = findBigOperator(&BigOperator::op, static_cast<char>(code)) != nullptr;
  return bigOperator ? Command::BigNumber : Command::None;
}

const BigOperator& bigOperatorOfFirst(char first) {
  const BigOperator* found = findBigOperator(&BigOperator::first, first);
  return found != nullptr ? *found : BigOperators.back();
}

const BigOperator& bigOperatorOfCode(char op) {
  const BigOperator* found = findBigOperator(&BigOperator::op, op);
  // The last row is the help command, which the header asserts at compile time. The code 't' ends
  // here, since the tangent's operator is 'T'.
  return found != nullptr ? *found : BigOperators.back();
}

}  // namespace formulon
