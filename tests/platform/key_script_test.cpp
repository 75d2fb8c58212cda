/*
 * Feeds short key scripts to parseKeyScript and checks the keys, their now marks or the exact
 * error text that comes back. Scripts meant to succeed go through parsed(), and only() narrows
 * that to scripts of one key; the error cases call the parser directly. The last two tests hand
 * parsed keys to a HeadlessKeyboard, where the order of waits, reads and discards decides which
 * keys can be had.
 */
#include "platform/key_script.h"

#include <gtest/gtest.h>

namespace formulon::platform {
namespace {

std::vector<ScriptKey> parsed(std::string_view script) {
  std::vector<ScriptKey> keys;
  std::string error;
  EXPECT_TRUE(parseKeyScript(script, keys, error)) << script << ": " << error;
  return keys;
}

// The size check is non-fatal, as a fatal one cannot be used in a function that returns a value.
// The test therefore runs on after a bad parse, and the empty case needs its own guard before
// keys[0].
Key only(std::string_view script) {
  std::vector<ScriptKey> keys = parsed(script);
  EXPECT_EQ(keys.size(), 1u) << script;
  return keys.empty() ? Key{} : keys[0].key;
}

TEST(KeyScript, NamesGiveTheirKeys) {
  struct Case {
    std::string_view script;
    Key key;
  };
  // Extended values run on in blocks: F1 to F10 are 59 to 68, with Shift 84 to 93, with Ctrl 94 to
  // 103, with Alt 104 to 113. Alt letters follow the keyboard rows, so q is 16 and p, nine keys
  // on, is 25. Ctrl letters give their place in the alphabet, 1 to 26. Names and modifiers match
  // in either case.
  const Case cases[] = {
      {"<Enter>", Key::plain(13)},
      {"<ENTER>", Key::plain(13)},
      {"<C-Enter>", Key::plain(10)},
      {"<tab>", Key::plain(9)},
      {"<BS>", Key::plain(8)},
      {"<Esc>", Key::plain(27)},
      {"<Del>", Key::extended(83)},
      {"<Ins>", Key::extended(82)},
      {"<Home>", Key::extended(71)},
      {"<End>", Key::extended(79)},
      {"<PgUp>", Key::extended(73)},
      {"<PgDn>", Key::extended(81)},
      {"<Up>", Key::extended(72)},
      {"<Down>", Key::extended(80)},
      {"<Left>", Key::extended(75)},
      {"<Right>", Key::extended(77)},
      {"<F1>", Key::extended(59)},
      {"<f10>", Key::extended(68)},
      {"<S-F1>", Key::extended(84)},
      {"<S-F10>", Key::extended(93)},
      {"<C-F1>", Key::extended(94)},
      {"<C-F10>", Key::extended(103)},
      {"<A-F1>", Key::extended(104)},
      {"<A-F10>", Key::extended(113)},
      {"<A-q>", Key::extended(16)},
      {"<A-P>", Key::extended(25)},
      {"<A-a>", Key::extended(30)},
      {"<A-l>", Key::extended(38)},
      {"<A-z>", Key::extended(44)},
      {"<A-m>", Key::extended(50)},
      {"<A-1>", Key::extended(120)},
      {"<A-9>", Key::extended(128)},
      {"<A-0>", Key::extended(129)},
      {"<C-a>", Key::plain(1)},
      {"<C-Z>", Key::plain(26)},
      {"<C-Left>", Key::extended(115)},
      {"<C-Right>", Key::extended(116)},
      {"<C-Home>", Key::extended(119)},
      {"<C-End>", Key::extended(117)},
      {"<C-PgUp>", Key::extended(132)},
      {"<C-PgDn>", Key::extended(118)},
      {"<lt>", Key::plain('<')},
      {"<x9C>", Key::plain(0x9C)},
      {"<x0d>", Key::plain(13)},
      {">", Key::plain('>')},
      {"\t", Key::plain(9)},
  };
  for (const Case& c : cases) EXPECT_EQ(only(c.script), c.key) << c.script;
}

TEST(KeyScript, CharactersAreTypedAsCp437AndLineBreaksIgnored) {
  // The byte order mark, the CR LF pair and the lone LF add no keys.
  std::vector<ScriptKey> keys = parsed(
      "\xEF\xBB\xBF"
      "ä£\r\n§x\n°");
  std::vector<std::uint8_t> bytes;
  for (const ScriptKey& k : keys) bytes.push_back(k.key.byte);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x84, 0x9C, 0xF5, 'x', 0xF8}));
}

TEST(KeyScript, NowMarksOnlyTheNextKey) {
  // The tag gives no key of its own, so four remain. The line break after the second tag does not
  // use up its mark, which goes on to F1.
  std::vector<ScriptKey> keys = parsed("a<now>b<NOW>\n<F1>c");
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_FALSE(keys[0].now);
  EXPECT_TRUE(keys[1].now);
  EXPECT_TRUE(keys[2].now);
  EXPECT_EQ(keys[2].key, Key::extended(scan::F1));
  EXPECT_FALSE(keys[3].now);
}

// Between <paste> and </paste> the text, line breaks and angle brackets included, arrives as a
// terminal's bracketed paste does, all at once.
TEST(KeyScript, APasteArrivesAsPastedKeysAllAtOnce) {
  // CR LF becomes a single pasted line break, <Enter> stays seven literal characters, and the tab
  // and \x01 together leave one pasted space. The closing tag is found in capitals too.
  std::vector<ScriptKey> keys = parsed("a<paste>1\r\n<Enter>\t\x01</PASTE>b");
  const std::vector<Key> expected = {
      Key::plain('a'),      Key::pastedText('1'), Key::pastedLineBreak(), Key::pastedText('<'),
      Key::pastedText('E'), Key::pastedText('n'), Key::pastedText('t'),   Key::pastedText('e'),
      Key::pastedText('r'), Key::pastedText('>'), Key::pastedText(' '),   Key::plain('b')};
  ASSERT_EQ(keys.size(), expected.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].key, expected[i]) << i;
    // Pasted keys carry the now mark without any <now>; the typed a and b around them do not.
    EXPECT_EQ(keys[i].now, keys[i].key.pasted) << i;
  }
}

TEST(KeyScript, ErrorsNameLineAndColumnAndRunNothing) {
  struct Case {
    std::string_view script;
    std::string_view error;
  };
  const Case cases[] = {
      {"ab\n  <Foo>", "line 2, column 3: unknown key name <Foo>"},
      {"<F11>", "line 1, column 1: unknown key name <F11>"},
      {"<F01>", "line 1, column 1: unknown key name <F01>"},
      {"££<x9>", "line 1, column 3: unknown key name <x9>"},
      {"<xGG>", "line 1, column 1: unknown key name <xGG>"},
      {"<A-!>", "line 1, column 1: unknown key name <A-!>"},
      {"<C-1>", "line 1, column 1: unknown key name <C-1>"},
      {"<S-a>", "line 1, column 1: unknown key name <S-a>"},
      {"<>", "line 1, column 1: unknown key name <>"},
      {"1<2", "line 1, column 2: \"<\" without \">\" (a literal \"<\" is <lt>)"},
      {"<Enter\n>", "line 1, column 1: \"<\" without \">\" (a literal \"<\" is <lt>)"},
      {"\n\nab\xFF", "line 3, column 3: invalid UTF-8"},
      {"a\xC3", "line 1, column 2: invalid UTF-8"},
      {"ab\x80", "line 1, column 3: invalid UTF-8"},        // a stray continuation byte
      {"\xED\xA0\x80", "line 1, column 1: invalid UTF-8"},  // a surrogate
      {"x€", "line 1, column 2: the character U+20AC has no code page 437 form (write <xHH>)"},
      {"ab<paste>12", "line 1, column 3: <paste> without </paste>"},
      {"\n<paste>x€</paste>", "line 2, column 1: a pasted character has no code page 437 form"},
      {"<paste>ä\nb£</paste><Foo>", "line 2, column 11: unknown key name <Foo>"},
  };
  for (const Case& c : cases) {
    // The key put in beforehand shows that a failed parse neither clears the caller's list nor
    // adds to it.
    std::vector<ScriptKey> keys{ScriptKey{Key::plain('k'), false}};
    std::string error;
    EXPECT_FALSE(parseKeyScript(c.script, keys, error)) << c.script;
    EXPECT_EQ(error, c.error) << c.script;
    EXPECT_EQ(keys.size(), 1u) << "a failed parse leaves the keys alone";
  }
}

TEST(KeyScript, HeadlessKeyboardHandsKeysOverAtWaitsAndNowKeysAtOnce) {
  HeadlessKeyboard keyboard(parsed("<now>xa<now>b"));
  EXPECT_EQ(keyboard.readKey(), Key::plain('x'));  // marked now: there before any wait
  EXPECT_FALSE(keyboard.keyWaiting());             // a waits for the next wait
  // One wait releases a and also b, since b is marked now and follows directly.
  keyboard.waitKey();
  EXPECT_EQ(keyboard.readKey(), Key::plain('a'));
  EXPECT_EQ(keyboard.peekKey(), Key::plain('b'));  // a polling calculation sees b
  EXPECT_EQ(keyboard.readKey(), Key::plain('b'));
  // With the script used up a wait could never end, so it throws instead of blocking.
  EXPECT_THROW(keyboard.waitKey(), InputEnded);
}

// As an editing visit starts, keys typed ahead are dropped, but never pasted ones.
TEST(KeyScript, HeadlessKeyboardKeepsPastedKeysWhenItDiscards) {
  HeadlessKeyboard keyboard(parsed("<now>x<paste>ab</paste>"));
  // All three keys are ready here without a wait; the discard takes x, which is marked now but was
  // not pasted.
  keyboard.discardKeys();
  EXPECT_EQ(keyboard.readKey(), Key::pastedText('a'));
  EXPECT_EQ(keyboard.readKey(), Key::pastedText('b'));
  EXPECT_FALSE(keyboard.keyWaiting());
}

}  // namespace
}  // namespace formulon::platform
