#include "screen/line_editor.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/glyphs.h"
#include "screen/colours.h"
#include "screen/draw.h"
#include "screen/events.h"
#include "screen/layout.h"
#include "screen/shortcuts.h"
#include "state/function_names.h"

namespace formulon::screen {

namespace {

namespace key = platform::keycode;
namespace scan = platform::scan;

constexpr std::uint8_t AlignmentMarker = glyph::Sigma;  // the running-total mark that Tab writes
constexpr std::size_t TextLimit = LineCapacity;
constexpr std::string_view SectionSign = "\xF5";
constexpr int MotionSteps = 20;
constexpr int BottomRow = 25;

// Separators of the word motions; a position beyond the end of the text counts as one too.
constexpr std::array<char, 5> WordSeparatorBytes = {' ', '(', ',', '.',
                                                    static_cast<char>(glyph::Pound)};
constexpr std::string_view WordSeparators(WordSeparatorBytes.data(), WordSeparatorBytes.size());

// One editing visit. The destructor gives extMode back its value for after the visit on every
// path out, also when the memory-full recovery unwinds through the editor.
struct Editor {
  Editor(App& appIn, int rowIn, int leftColumnIn, int widthIn, Text& textIn)
      : app(appIn),
        state(appIn.state),
        row(rowIn),
        leftColumn(leftColumnIn),
        width(widthIn),
        text(textIn),
        savedExtend(appIn.state.extMode) {}
  ~Editor() { state.extMode = savedExtend; }
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  int column() const { return state.cursorColumn; }
  void setColumn(long long column) { state.cursorColumn = saturatedField(column); }
  int length() const { return static_cast<int>(text.size()); }
  // The Find prompt, a text of one line, is edited on the bottom row.
  bool onPromptRow() const { return row == BottomRow; }
  void end(EditorExit how) {
    exit = how;
    done = true;
  }
  void end(std::uint8_t code) { end(exitWithCode(code)); }

  App& app;
  ProgramState& state;
  int row;
  int leftColumn;
  int width;
  Text& text;
  std::int16_t savedExtend;
  EditorExit exit;
  bool done = false;
};

bool isSeparator(const Text& text, int index) {
  if (index < 0 || index >= static_cast<int>(text.size())) return true;
  return WordSeparators.find(text[static_cast<std::size_t>(index)]) != std::string_view::npos;
}

// The insert operation: in insert mode nothing is lost, in overwrite mode exactly one character
// is replaced however long ins is; typing beyond the end fills the gap with blanks (at most
// width of them). Returns the cursor's new column.
std::size_t insertInto(const Editor& editor, Text& text, std::size_t column, std::string_view ins) {
  if (text.size() >= TextLimit) return text.size();
  if (ins == SectionSign) ins = "=";  // the section-sign key of code page 850 keyboards
  if (column <= text.size()) {
    text.replace(column, editor.state.overwriteMode != 0 ? 1 : 0, ins);
  } else {
    text.append(std::min(column - text.size(), static_cast<std::size_t>(std::max(editor.width, 0))),
                ' ');
    text.append(ins);
  }
  return column + ins.size();
}

void insertText(Editor& editor, std::string_view ins) {
  if (freeTextMemory() < EditMemoryReserve) unwindToMemoryFullRecovery();
  const auto column = static_cast<std::size_t>(editor.column());
  editor.setColumn(static_cast<long long>(insertInto(editor, editor.text, column, ins)));
}

void typeCharacter(Editor& editor, std::uint8_t typed) {
  const char character = static_cast<char>(typed);
  if (editor.state.extMode == 1) {
    if (typed == '\'' || typed == ':') {
      // A comment or label follows: it is typed plainly until the editor returns.
      editor.state.extMode = 0;
      editor.savedExtend = 1;
    }
    // The function-name extension writes the operator's name and a blank instead.
    for (const FunctionName& function : FunctionNames) {
      if (function.op == character) return insertText(editor, Text(function.name) + ' ');
    }
  }
  insertText(editor, std::string_view(&character, 1));
}

void backspace(Editor& editor, std::uint8_t) {
  if (editor.column() == 0) return editor.end(key::Backspace);
  if (editor.column() <= editor.length())
    editor.text.erase(static_cast<std::size_t>(editor.column() - 1), 1);
  editor.setColumn(editor.column() - 1);
}

void endWithKey(Editor& editor, std::uint8_t code) {
  editor.setColumn(0);
  editor.end(code);
}

// Ctrl+A and Ctrl+X scroll up as Shift+F4 does.
void scrollUp(Editor& editor, std::uint8_t) {
  editor.end(scan::ShiftF4);
}

// Tab: puts the marker and blanks before the text so that its point stands at alignColumn. On a
// line that already carries the marker, with the cursor past column 0, the cursor column
// becomes the new alignment column instead.
void alignDecimalPoint(Editor& editor, std::uint8_t) {
  ProgramState& state = editor.state;
  Text& text = editor.text;
  const long long repeats = static_cast<long long>(state.sheetWidth) + 1;
  std::size_t removed = 0;
  while (static_cast<long long>(removed) < repeats && removed < text.size() &&
         (text[removed] == ' ' || static_cast<std::uint8_t>(text[removed]) == AlignmentMarker)) {
    if (static_cast<std::uint8_t>(text[removed]) == AlignmentMarker)
      state.alignColumn = saturatedField(-state.cursorColumn);
    ++removed;
  }
  text.erase(0, removed);
  const bool realign = state.alignColumn < 0;
  if (realign) state.alignColumn = state.cursorColumn;
  std::size_t point = text.find('.');
  if (point == Text::npos) point = text.find(',');
  if (point == Text::npos) point = std::min(text.find(' '), text.size());
  const long long position = static_cast<long long>(point) + 1;
  if (state.alignColumn - position <= 0) state.alignColumn = saturatedField(position + 4);
  Text prefix(static_cast<std::size_t>(std::max<long long>(state.alignColumn - position, 0)) + 1,
              ' ');
  prefix[0] = static_cast<char>(AlignmentMarker);
  text.insert(0, prefix);
  if (realign) return editor.end(AlignmentMarker);
  editor.setColumn(0);
  editor.end(key::Enter);
}

// Ctrl+Enter: the operator in column 1 names the big-number command.
void pickUpOperator(Editor& editor, std::uint8_t) {
  Text& text = editor.text;
  text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
  editor.setColumn(0);
  if (text.empty()) return editor.end(EditorExit{Command::BlankCommandLine, 0});
  editor.end(
      EditorExit{Command::BigNumber, static_cast<std::uint8_t>(bigOperatorFor(text.front()))});
}

void pasteFindText(Editor& editor, std::uint8_t) {
  const Text paste = editor.state.findText;  // the edited text may be findText itself
  const auto column = std::min(static_cast<std::size_t>(editor.column()), editor.text.size());
  editor.text.insert(column, paste);
  editor.setColumn(editor.column() + static_cast<long long>(paste.size()));
}

// Ctrl+C: the main loop saves and ends, as for F10.
void exitProgram(Editor& editor, std::uint8_t) {
  editor.app.exitRequested = true;
  editor.end(scan::F10);
}

void pickShortcutText(Editor& editor, std::uint8_t) {
  Text picked;
  pickShortcut(editor.app, picked);
  insertText(editor, picked);
}

void insertSymbol(Editor& editor, std::uint8_t scanCode) {
  // F4 .. F8 in scan-code order.
  static constexpr std::array<char, 5> Symbols = {static_cast<char>(glyph::Florin),
                                                  static_cast<char>(glyph::Pound), '@', '*', '^'};
  insertText(editor, std::string_view(&Symbols[static_cast<std::size_t>(scanCode - scan::F4)], 1));
}

void cursorLeft(Editor& editor, std::uint8_t) {
  if (editor.column() == 0) return editor.end(scan::Left);
  editor.setColumn(editor.column() - 1);
}

void cursorRight(Editor& editor, std::uint8_t) {
  editor.setColumn(editor.column() + 1);
}
void cursorHome(Editor& editor, std::uint8_t) {
  editor.setColumn(0);
}
void cursorEnd(Editor& editor, std::uint8_t) {
  editor.setColumn(editor.length());
}

void toggleOverwrite(Editor& editor, std::uint8_t) {
  editor.state.overwriteMode = saturatedField(1 - editor.state.overwriteMode);
}

void deleteCharacter(Editor& editor, std::uint8_t) {
  if (editor.column() < editor.length())
    editor.text.erase(static_cast<std::size_t>(editor.column()), 1);
}

// Stops at the end of the previous word, just before the separator that follows it; from
// column 0 it leaves for the previous line.
void wordLeft(Editor& editor, std::uint8_t) {
  for (int steps = 0;;) {
    if (editor.column() == 0) return editor.end(scan::Up);
    const bool passedSeparator = isSeparator(editor.text, editor.column() - 1);
    editor.setColumn(editor.column() - 1);
    if (++steps == MotionSteps) return;
    if (editor.column() == 0) {
      if (passedSeparator) return;
      continue;
    }
    if (passedSeparator && !isSeparator(editor.text, editor.column() - 1)) return;
  }
}

// Stops at the start of the next word or at the end of the text; beyond the end it leaves for
// the next line at column 0.
void wordRight(Editor& editor, std::uint8_t) {
  for (int steps = 0;;) {
    editor.setColumn(editor.column() + 1);
    if (++steps == MotionSteps || editor.column() == editor.length()) return;
    if (editor.column() > editor.length()) {
      editor.setColumn(0);
      return editor.end(scan::Down);
    }
    if (!isSeparator(editor.text, editor.column()) && isSeparator(editor.text, editor.column() - 1))
      return;
  }
}

// Alt-E: the change outlives this visit.
void toggleExtension(Editor& editor, std::uint8_t) {
  editor.state.extMode = saturatedField(1 - editor.state.extMode);
  editor.savedExtend = editor.state.extMode;
}

using KeyAction = void (*)(Editor&, std::uint8_t);
struct KeyBinding {
  std::uint8_t code;
  KeyAction action;
};

// Single-byte keys below 32; any other control code scrolls down as Ctrl+Right beyond the end
// does, codes from 32 up are text.
constexpr std::array<KeyBinding, 10> ByteKeys = {{
    {key::Backspace, backspace},
    {key::CtrlL, endWithKey},
    {key::Escape, endWithKey},
    {key::Enter, endWithKey},
    {key::CtrlA, scrollUp},
    {key::CtrlX, scrollUp},
    {key::Tab, alignDecimalPoint},
    {key::CtrlEnter, pickUpOperator},
    {key::CtrlV, pasteFindText},
    {key::CtrlC, exitProgram},
}};

// Extended keys by scan code; any other ends editing with its scan code.
constexpr std::array<KeyBinding, 15> ExtendedKeys = {{
    {scan::AltR, pickShortcutText},
    {scan::F4, insertSymbol},
    {scan::F5, insertSymbol},
    {scan::F6, insertSymbol},
    {scan::F7, insertSymbol},
    {scan::F8, insertSymbol},
    {scan::Left, cursorLeft},
    {scan::Right, cursorRight},
    {scan::Home, cursorHome},
    {scan::End, cursorEnd},
    {scan::Ins, toggleOverwrite},
    {scan::Del, deleteCharacter},
    {scan::CtrlLeft, wordLeft},
    {scan::CtrlRight, wordRight},
    {scan::AltE, toggleExtension},
}};

template <std::size_t N>
KeyAction actionOf(const std::array<KeyBinding, N>& table, std::uint8_t code) {
  for (const KeyBinding& binding : table) {
    if (binding.code == code) return binding.action;
  }
  return nullptr;
}

// The column is handed back relative to the first visible character, so the cursor keeps its
// screen column on the line the main loop moves to.
void endWithScanCode(Editor& editor, std::uint8_t scanCode) {
  editor.setColumn(editor.column() + 1 - editor.state.scrollOffset);
  editor.end(scanCode);
}

// Pasted text goes in as it stands, without the name extension. A pasted line break splits the
// line as Alt+Z does (on a full sheet the last line moves beyond it, where a save keeps it); the
// Find prompt has a single line, so there it is dropped.
void insertPasted(Editor& editor, platform::Key pressed) {
  if (!pressed.isExtended()) {
    const char character = static_cast<char>(pressed.byte);
    return insertText(editor, std::string_view(&character, 1));
  }
  if (editor.onPromptRow()) return;
  endWithScanCode(editor, pressed.scan);
  editor.exit.pasted = true;
}

// A paste that has gone past a full sheet's last line goes on beyond it, where the cursor would
// be on a sheet with room; the line on the screen does not change, so nothing is drawn.
bool typedBeyondSheet(Editor& editor, platform::Key pressed) {
  LinesBeyond& beyond = editor.app.beyond;
  if (!pressed.pasted || !beyond.typing() || editor.onPromptRow()) return false;
  if (freeTextMemory() < EditMemoryReserve) unwindToMemoryFullRecovery();
  if (pressed.isExtended()) {
    beyond.breakTypingLine();
  } else {
    const char character = static_cast<char>(pressed.byte);
    beyond.setTypingColumn(insertInto(editor, beyond.typingLine(), beyond.typingColumn(),
                                      std::string_view(&character, 1)));
  }
  return true;
}

void handleKey(Editor& editor, platform::Key pressed) {
  if (pressed.pasted) return insertPasted(editor, pressed);
  if (pressed.isExtended()) {
    const KeyAction action = actionOf(ExtendedKeys, pressed.scan);
    return action != nullptr ? action(editor, pressed.scan) : endWithScanCode(editor, pressed.scan);
  }
  const KeyAction action = actionOf(ByteKeys, pressed.byte);
  if (action != nullptr) return action(editor, pressed.byte);
  if (pressed.byte < 32) return editor.end(scan::CtrlRight);
  typeCharacter(editor, pressed.byte);
}

// Keeps the cursor inside the visible part of the row and redraws the status line.
void afterEditingKey(Editor& editor) {
  ProgramState& state = editor.state;
  if (state.cursorColumn - state.scrollOffset > editor.width - 1) {
    state.scrollOffset = saturatedField(state.cursorColumn - editor.width / 2);
  }
  if (state.scrollOffset > state.cursorColumn) state.scrollOffset = state.cursorColumn;
  if (state.scrollOffset < 1) state.scrollOffset = 1;
  if (!editor.onPromptRow()) drawStatusLine(editor.app);
}

void drawEditedText(Editor& editor) {
  platform::TextScreen& screen = editor.app.screen();
  const ProgramState& state = editor.state;
  if (state.moveMode > 0) {
    screen.setColour(7, 5);
  } else {
    screen.setColour(state.textColor, bandBackground(state, state.currentLine));
  }
  const auto shown =
      static_cast<std::size_t>(std::clamp(editor.width, 0, platform::TextScreen::Columns));
  Text visible(shown, ' ');
  const auto first = static_cast<std::size_t>(state.scrollOffset - 1);
  if (first < editor.text.size()) editor.text.copy(visible.data(), shown, first);
  printAt(editor.app, editor.row, editor.leftColumn, visible);
  if (screen.locate(editor.row, editor.leftColumn + state.cursorColumn + 1 - state.scrollOffset)) {
    screen.setCursorShape(10, 13);
    screen.showCursor(true);
  }
}

}  // namespace

EditorExit editLine(App& app, int row, int leftColumn, int width, Text& text) {
  ProgramState& state = app.state;
  state.scrollOffset = 1;
  if (state.cursorColumn < 0) state.cursorColumn = 0;  // only a damaged working file gives one
  Editor editor(app, row, leftColumn, width, text);
  app.keyboard().discardKeys();
  afterEditingKey(editor);
  while (!editor.done) {
    app.events.f1Enabled = true;
    app.events.f2Enabled = true;
    drawEditedText(editor);
    waitForKey(app);
    const std::optional<platform::Key> pressed = app.keyboard().readKey();
    state.interrupted = 0;
    app.statusNote.clear();  // shown until the next key
    if (!pressed || typedBeyondSheet(editor, *pressed)) continue;
    if (!pressed->pasted) {
      // A key typed ends a paste's way beyond the sheet, and the notice that lines went there.
      app.beyond.stopTyping();
      app.beyond.clearLineMoved();
    }
    handleKey(editor, *pressed);
    if (!editor.done) afterEditingKey(editor);
  }
  return editor.exit;
}

}  // namespace formulon::screen
