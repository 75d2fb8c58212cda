#include "platform/key_script.h"

#include <array>
#include <optional>

#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/pc_keys.h"
#include "platform/utf8.h"

namespace formulon::platform {

namespace {

struct NamedScriptKey {
  std::string_view name;  // lower case
  Key key;
};

// <paste> starts a paste whose text, line breaks included, runs up to this.
constexpr std::string_view PasteEnd = "</paste>";

// The names that are not built from a pattern (F-keys, Alt and Ctrl letters, <xHH>).
constexpr std::array<NamedScriptKey, 22> ScriptKeyNames = {{
    {"enter", Key::plain(keycode::Enter)},     {"c-enter", Key::plain(keycode::CtrlEnter)},
    {"tab", Key::plain(keycode::Tab)},         {"bs", Key::plain(keycode::Backspace)},
    {"esc", Key::plain(keycode::Escape)},      {"lt", Key::plain('<')},
    {"del", Key::extended(scan::Del)},         {"ins", Key::extended(scan::Ins)},
    {"home", Key::extended(scan::Home)},       {"end", Key::extended(scan::End)},
    {"pgup", Key::extended(scan::PgUp)},       {"pgdn", Key::extended(scan::PgDn)},
    {"up", Key::extended(scan::Up)},           {"down", Key::extended(scan::Down)},
    {"left", Key::extended(scan::Left)},       {"right", Key::extended(scan::Right)},
    {"c-left", Key::extended(scan::CtrlLeft)}, {"c-right", Key::extended(scan::CtrlRight)},
    {"c-home", Key::extended(scan::CtrlHome)}, {"c-end", Key::extended(scan::CtrlEnd)},
    {"c-pgup", Key::extended(scan::CtrlPgUp)}, {"c-pgdn", Key::extended(scan::CtrlPgDn)},
}};

std::optional<int> hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

// "f1" .. "f10" after an optional modifier prefix.
std::optional<Key> functionKeyName(std::string_view name, Modifiers modifiers) {
  if (name.size() < 2 || name.size() > 3 || name[0] != 'f') return std::nullopt;
  int n = 0;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > 10 || (name.size() == 3 && name[1] == '0')) return std::nullopt;
  return keyOfNamedKey(functionKey(n), modifiers);
}

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// name is lower case.
std::optional<Key> keyOfName(std::string_view name) {
  for (const NamedScriptKey& entry : ScriptKeyNames) {
    if (entry.name == name) return entry.key;
  }
  if (auto key = functionKeyName(name, {})) return key;
  if (name.size() == 3 && name[0] == 'x') {
    auto high = hexDigit(name[1]), low = hexDigit(name[2]);
    if (high && low) return Key::plain(static_cast<std::uint8_t>(*high * 16 + *low));
    return std::nullopt;
  }
  if (name.size() < 3 || name[1] != '-') return std::nullopt;
  std::string_view rest = name.substr(2);
  Modifiers modifiers{.shift = name[0] == 's', .alt = name[0] == 'a', .ctrl = name[0] == 'c'};
  if (!modifiers.shift && !modifiers.alt && !modifiers.ctrl) return std::nullopt;
  if (auto key = functionKeyName(rest, modifiers)) return key;
  if (rest.size() != 1) return std::nullopt;
  auto ch = static_cast<std::uint8_t>(rest[0]);
  if (modifiers.alt) return altKeyOf(ch);
  if (modifiers.ctrl && ch >= 'a' && ch <= 'z') return ctrlKeyOf(ch);
  return std::nullopt;
}

// Walks the script one code point at a time, counting lines and columns for messages.
class ScriptReader {
 public:
  explicit ScriptReader(std::string_view script) : script_(script) {}

  bool atEnd() const { return position_ >= script_.size(); }
  int line() const { return line_; }
  int column() const { return column_; }

  // The next code point; nothing for invalid UTF-8 (the reader then stands after the bad bytes).
  std::optional<char32_t> next() {
    advanceColumn(static_cast<std::uint8_t>(script_[position_]));
    return nextCodePoint(script_, position_);
  }

  // The text up to end (compared in lower case), which is passed over; nothing when the script
  // ends first.
  std::optional<std::string_view> textUntil(std::string_view end) {
    const std::size_t start = position_;
    const std::size_t found = lowerCase(script_.substr(start)).find(end);
    if (found == std::string::npos) return std::nullopt;
    for (; position_ < start + found; ++position_) {
      const auto byte = static_cast<std::uint8_t>(script_[position_]);
      if (!isUtf8Continuation(byte)) advanceColumn(byte);
    }
    position_ += end.size();
    column_ += static_cast<int>(end.size());
    return script_.substr(start, found);
  }

  // Reads a name up to ">" on this line; nothing when the line or the script ends first.
  std::optional<std::string> name() {
    std::string text;
    while (!atEnd()) {
      char c = script_[position_];
      if (c == '\n' || c == '\r') return std::nullopt;
      ++position_;
      ++column_;
      if (c == '>') return text;
      text += c;
    }
    return std::nullopt;
  }

 private:
  // Every lead is one character, also a stray continuation byte: the bytes a character's lead
  // announces are taken with it.
  void advanceColumn(std::uint8_t lead) {
    if (lead == '\n') {
      ++line_;
      column_ = 0;
    } else {
      ++column_;
    }
  }

  std::string_view script_;
  std::size_t position_ = 0;
  int line_ = 1;
  int column_ = 0;
};

std::string messageAt(int line, int column, const std::string& what) {
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
}

// The keys of a paste, as the terminal's bracketed paste gives them to the key decoder; all of
// them arrive at once.
bool pastedKeys(std::string_view text, std::vector<ScriptKey>& keys) {
  KeyDecoder decoder;
  std::vector<DecodedInput> decoded;
  decoder.feed(BracketedPasteStart, decoded);
  decoder.feed(text, decoded);
  decoder.feed(BracketedPasteEnd, decoded);
  for (const DecodedInput& input : decoded) {
    if (input.kind == DecodedInput::Kind::Beep) return false;
    keys.push_back(ScriptKey{input.key, true});
  }
  return true;
}

}  // namespace

bool parseKeyScript(std::string_view script, std::vector<ScriptKey>& keys, std::string& error) {
  std::vector<ScriptKey> parsed;
  ScriptReader reader(script);
  bool now = false;
  bool first = true;
  while (!reader.atEnd()) {
    std::optional<char32_t> cp = reader.next();
    int line = reader.line(), column = reader.column();
    if (!cp) {
      error = messageAt(line, column, "invalid UTF-8");
      return false;
    }
    if (first && *cp == 0xFEFF) continue;  // a byte order mark
    first = false;
    if (*cp == '\n' || *cp == '\r') continue;
    std::optional<Key> key;
    if (*cp == '<') {
      std::optional<std::string> name = reader.name();
      if (!name) {
        error = messageAt(line, column, "\"<\" without \">\" (a literal \"<\" is <lt>)");
        return false;
      }
      std::string lower = lowerCase(*name);
      if (lower == "now") {
        now = true;
        continue;
      }
      if (lower == "paste") {
        std::optional<std::string_view> text = reader.textUntil(PasteEnd);
        if (!text) {
          error = messageAt(line, column, "<paste> without " + std::string(PasteEnd));
          return false;
        }
        if (!pastedKeys(*text, parsed)) {
          error = messageAt(line, column, "a pasted character has no code page 437 form");
          return false;
        }
        now = false;
        continue;
      }
      key = keyOfName(lower);
      if (!key) {
        error = messageAt(line, column, "unknown key name <" + *name + ">");
        return false;
      }
    } else if (*cp < 0x20 || *cp == 0x7F) {
      key = Key::plain(static_cast<std::uint8_t>(*cp));  // a tab in the file is the Tab key
    } else if (auto byte = byteOfCodePoint(*cp)) {
      key = Key::plain(*byte);
    } else {
      error = messageAt(
          line, column,
          "the character " + codePointName(*cp) + " has no code page 437 form (write <xHH>)");
      return false;
    }
    parsed.push_back(ScriptKey{*key, now});
    now = false;
  }
  keys = std::move(parsed);
  return true;
}

}  // namespace formulon::platform
