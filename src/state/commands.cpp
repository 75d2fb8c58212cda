#include "state/commands.h"

#include <algorithm>
#include <array>

#include "platform/glyphs.h"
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

struct BigOperatorSpelling {
  char first;  // the first character of the command line
  char op;
};

// The operators of the big-number line commands; "?" (help) stands for every other character.
constexpr char HelpOperator = '?';
constexpr auto BigOperators = std::to_array<BigOperatorSpelling>({
    {'+', '+'},
    {'-', '-'},
    {'*', '*'},
    {'/', '/'},
    {'q', 'q'},
    {'k', 'k'},
    {'f', 'f'},
    {'p', 'p'},
    {'s', 's'},
    {'c', 'c'},
    {'t', 'T'},
    {'a', 'a'},
    {'!', '%'},
    {static_cast<char>(glyph::Pound), static_cast<char>(glyph::Pound)},
    {'n', 'n'},
    {'e', 'e'},
});

bool isBigOperator(std::uint8_t code) {
  const char c = static_cast<char>(code);
  return c == HelpOperator || std::any_of(BigOperators.begin(), BigOperators.end(),
                                          [c](const BigOperatorSpelling& s) { return s.op == c; });
}

}  // namespace

Command commandOfCode(std::uint8_t code) {
  for (const CommandCode& entry : CommandCodes) {
    if (entry.code == code) return entry.command;
  }
  return isBigOperator(code) ? Command::BigNumber : Command::None;
}

char bigOperatorFor(char first) {
  for (const BigOperatorSpelling& spelling : BigOperators) {
    if (spelling.first == first) return spelling.op;
  }
  return HelpOperator;
}

}  // namespace formulon
