#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace formulon::platform {
namespace {

constexpr DecodedInput k(int byte) {
  return {DecodedInput::Kind::Key, Key::plain(static_cast<std::uint8_t>(byte))};
}
constexpr DecodedInput x(int code) {
  return {DecodedInput::Kind::Key, Key::extended(static_cast<std::uint8_t>(code))};
}
constexpr DecodedInput beep{DecodedInput::Kind::Beep, Key{}};
constexpr DecodedInput pasted(int byte) {
  return {DecodedInput::Kind::Key, Key::pastedText(static_cast<std::uint8_t>(byte))};
}
constexpr DecodedInput pastedBreak{DecodedInput::Kind::Key, Key::pastedLineBreak()};

using Inputs = std::vector<DecodedInput>;

struct Case {
  std::string_view bytes;
  Inputs expected;
};

std::string show(const Inputs& inputs) {
  std::ostringstream s;
  for (const DecodedInput& in : inputs) {
    if (in.kind == DecodedInput::Kind::Beep) {
      s << "beep ";
      continue;
    }
    if (in.key.pasted) s << "pasted:";
    if (in.key.isExtended())
      s << "0;" << int(in.key.scan) << ' ';
    else
      s << int(in.key.byte) << ' ';
  }
  return s.str();
}

// Decodes bytes fed in one read, then lets the escape timeout pass.
Inputs decodeWhole(std::string_view bytes, TerminalFamily family) {
  KeyDecoder decoder(family);
  Inputs out;
  decoder.feed(bytes, out);
  decoder.timeout(out);
  return out;
}

// The same bytes, one read per byte.
Inputs decodeSplit(std::string_view bytes, TerminalFamily family) {
  KeyDecoder decoder(family);
  Inputs out;
  for (char c : bytes) decoder.feed(std::string_view(&c, 1), out);
  decoder.timeout(out);
  return out;
}

// Every case decodes alike in one read and split into single bytes; the cases that end without
// waiting for more are then sent all in one read, which must give all their keys in order.
void checkTable(const std::vector<Case>& cases, TerminalFamily family) {
  std::string together;
  Inputs togetherExpected;
  for (const Case& c : cases) {
    EXPECT_EQ(show(decodeWhole(c.bytes, family)), show(c.expected))
        << "bytes " << testing::PrintToString(c.bytes);
    EXPECT_EQ(show(decodeSplit(c.bytes, family)), show(c.expected))
        << "split " << testing::PrintToString(c.bytes);
    KeyDecoder probe(family);
    Inputs ignored;
    probe.feed(c.bytes, ignored);
    if (!probe.waiting()) {
      together += c.bytes;
      togetherExpected.insert(togetherExpected.end(), c.expected.begin(), c.expected.end());
    }
  }
  EXPECT_EQ(show(decodeWhole(together, family)), show(togetherExpected));
}

TEST(KeyDecoder, XtermAndVte) {
  checkTable(
      {
          {"a", {k('a')}},
          {"Z~ ", {k('Z'), k('~'), k(' ')}},
          {"\r", {k(13)}},
          {"\t", {k(9)}},
          {"\x7f", {k(8)}},
          {"\x08", {k(8)}},
          {"\n", {k(10)}},  // Ctrl+J is Ctrl+Enter
          {"\x01\x03\x0c\x13\x11\x16\x18\x1a",
           {k(1), k(3), k(12), k(19), k(17), k(22), k(24), k(26)}},
          {std::string_view("\0", 1), {x(3)}},
          {"\x1b", {k(27)}},
          {"\x1b\x1b", {k(27), k(27)}},
          {"\x1b\r", {k(27), k(13)}},
          {"\x1b\x7f\x1b\x08", {x(14), x(14)}},  // Alt+Backspace, not Esc and a join of lines
          {"\x1b"
           "f",
           {x(33)}},
          {"\x1b"
           "F",
           {x(33)}},
          {"\x1bq\x1bm\x1bz", {x(16), x(50), x(44)}},
          {"\x1b"
           "1\x1b"
           "9\x1b"
           "0",
           {x(120), x(128), x(129)}},
          {"\x1b!", {}},
          {"\x1bO", {x(24)}},  // Alt+Shift+O, told from SS3 by the timeout
          {"\x1bOP\x1bOQ\x1bOR\x1bOS", {x(59), x(60), x(61), x(62)}},
          {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
           {x(63), x(64), x(65), x(66), x(67), x(68)}},
          {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {x(59), x(60), x(61), x(62)}},
          {"\x1b[1;2P\x1b[1;2S\x1b[15;2~\x1b[21;2~", {x(84), x(87), x(88), x(93)}},
          {"\x1b[1;5P\x1b[21;5~", {x(94), x(103)}},
          {"\x1b[1;3P\x1b[21;3~", {x(104), x(113)}},
          {"\x1b[1;6P\x1b[1;7P", {x(94), x(104)}},  // Alt before Ctrl before Shift
          {"\x1b\x1bOP", {x(104)}},
          {"\x1b[23~\x1b[24~", {}},  // F11 and F12 have no code
          {"\x1b[A\x1b[B\x1b[C\x1b[D", {x(72), x(80), x(77), x(75)}},
          {"\x1bOA\x1bOD", {x(72), x(75)}},
          {"\x1b[1;5D\x1b[1;5C\x1b[1;2A\x1b[1;5A", {x(115), x(116), x(72)}},
          {"\x1b[H\x1b[F\x1bOH\x1bOF", {x(71), x(79), x(71), x(79)}},
          {"\x1b[1;5H\x1b[1;5F", {x(119), x(117)}},
          {"\x1b[5~\x1b[6~\x1b[5;5~\x1b[6;5~", {x(73), x(81), x(132), x(118)}},
          {"\x1b[2~\x1b[3~", {x(82), x(83)}},
          {"\x1b[Z", {x(15)}},
          {"\x1b[27;5;13~", {k(10)}},
          {"\x1b[27;5;106~\x1b[27;5;97~", {k(10), k(1)}},
          {"\x1b[27;2;65~\x1b[27;3;102~", {k('A'), x(33)}},
          {"£äÅë°§", {k(0x9C), k(0x84), k(0x8F), k(0x89), k(0xF8), k(0xF5)}},
          {"⌂", {k(0x7F)}},
          {"€😀♪", {beep, beep, beep}},
          {"\xff\xc0\x80", {beep, beep, beep}},
          {"\xc3(", {beep, k('(')}},
          {"\xe2\x82", {beep}},
          {"\x1bä", {}},
      },
      TerminalFamily::Xterm);
}

TEST(KeyDecoder, TmuxAndScreen) {
  checkTable(
      {
          {"\x1b[1~\x1b[4~", {x(71), x(79)}},
          {"\x1b[13;5u", {k(10)}},
          {"\x1bOP\x1b[1;3P\x1b[1;2S", {x(59), x(104), x(87)}},
          {"\x1b"
           "f",
           {x(33)}},
          {"\x08", {k(8)}},
          {"\x1b[5;5~\x1b[6;5~\x1b[1;5H\x1b[1;5F", {x(132), x(118), x(119), x(117)}},
          {"\x1b[1;5D\x1b[1;5C", {x(115), x(116)}},
          {"\x1b", {k(27)}},
      },
      TerminalFamily::Xterm);
}

TEST(KeyDecoder, LinuxConsole) {
  checkTable(
      {
          {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {x(59), x(60), x(61), x(62), x(63)}},
          {"\x1b[17~\x1b[21~", {x(64), x(68)}},
          {"\x1b[23~\x1b[24~\x1b[25~\x1b[26~", {x(84), x(85), x(86), x(87)}},
          {"\x1b[28~\x1b[34~", {x(88), x(93)}},
          {"\x1b[1~\x1b[4~\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
           {x(71), x(79), x(82), x(83), x(73), x(81)}},
          {"\x1b[G\x1b[[Z", {}},
          {"\x7f", {k(8)}},
      },
      TerminalFamily::Rxvt);
}

TEST(KeyDecoder, Rxvt) {
  checkTable(
      {
          {"\x1b[7~\x1b[8~", {x(71), x(79)}},
          {"\x1b[7^\x1b[8^\x1b[5^\x1b[6^", {x(119), x(117), x(132), x(118)}},
          {"\x1bOd\x1bOc\x1bOa", {x(115), x(116)}},
          {"\x1b[d\x1b[a", {x(75), x(72)}},
          {"\x1b[11^\x1b[21^\x1b[23^", {x(94), x(103), x(94)}},
          {"\x1b[2$\x1b[7$", {x(82), x(71)}},
          {"\x1b\x1b[11~\x1b\x1b[A", {x(104)}},
          {"\x1b[26~", {x(87)}},
          {"\x1bOM\x1bOp\x1bOk", {k(13), k('0'), k('+')}},
      },
      TerminalFamily::Rxvt);
}

TEST(KeyDecoder, KittyKeyboardProtocol) {
  checkTable(
      {
          {"\x1b[27u", {k(27)}},
          {"\x1b[13;5u\x1b[106;5u\x1b[97;5u", {k(10), k(10), k(1)}},
          {"\x1b[102;3u\x1b[49;3u\x1b[99;3u", {x(33), x(120), x(46)}},
          {"\x1b[127;5u\x1b[127;3u", {k(127), x(14)}},
          {"\x1b[P\x1b[Q\x1b[13~\x1b[S", {x(59), x(60), x(61), x(62)}},
          {"\x1b[9;2u", {x(15)}},
          {"\x1b[13;133u\x1b[97:65;5u", {k(10), k(1)}},  // Num Lock; an alternate key
          {"\x1b[97;6u\x1b[97;2u", {k(1), k('A')}},
          {"\x1b[228u\x1b[8364u", {k(0x84), beep}},
          {"\x1b[57399u\x1b[57414;5u\x1b[57419u\x1b[57417;5u", {k('0'), k(10), x(72), x(115)}},
          {"\x1b[57441u\x1b[?0u\x1b[?62;22c", {}},
          // Event types: a press and a repeat are keys, a release is none.
          {"\x1b[97;1:1u\x1b[97;1:2u\x1b[97;1:3u", {k('a'), k('a')}},
          {"\x1b[97:65;6:3u\x1b[1;1:3P\x1b[13;5:3u\x1b[5;1:3~\x1b[1;5:3D", {}},
      },
      TerminalFamily::Xterm);
}

// Undo, redo, the two copies and the recalculation are Alt+U, Alt+Y, Alt+W, Alt+L and Alt+A,
// with or without Shift: Alt as an Esc prefix (xterm, which is asked for it, VTE, foot, tmux and
// the Linux console), xterm's modifyOtherKeys form and kitty's protocol all give their codes.
TEST(KeyDecoder, AltKeysOfTheEditingCommandsInEveryFamily) {
  const Inputs editing = {x(22), x(21), x(17), x(38), x(30)};
  for (const TerminalFamily family : {TerminalFamily::Xterm, TerminalFamily::Rxvt}) {
    checkTable(
        {
            {"\x1bu\x1by\x1bw\x1bl\x1b"
             "a",
             editing},
            {"\x1bU\x1bY\x1bW\x1bL\x1b"
             "A",
             editing},
        },
        family);
  }
  checkTable(
      {
          {"\x1b[27;3;117~\x1b[27;3;121~\x1b[27;3;119~\x1b[27;3;108~\x1b[27;3;97~", editing},
          {"\x1b[117;3u\x1b[121;3u\x1b[119;3u\x1b[108;3u\x1b[97;3u", editing},
          {"\x1b[117;4u\x1b[121;4u\x1b[119;4u\x1b[108;4u\x1b[97;4u", editing},
      },
      TerminalFamily::Xterm);
}

// Pasted text keeps its line breaks (CR, LF and CR LF are one each, also when a read ends
// between CR and LF: the table is decoded byte by byte too), a tab is a blank, and no other
// control character, nor any sequence, gets through as a key.
TEST(KeyDecoder, BracketedPasteIsTextWithItsLineBreaks) {
  checkTable(
      {
          {"\x1b[200~ab\r\ncd\x1b[201~e\r",
           {pasted('a'), pasted('b'), pastedBreak, pasted('c'), pasted('d'), k('e'), k(13)}},
          {"\x1b[200~1\n2\n\x1b[201~", {pasted('1'), pastedBreak, pasted('2'), pastedBreak}},
          {"\x1b[200~1\r\r2\r\x1b[201~",
           {pasted('1'), pastedBreak, pastedBreak, pasted('2'), pastedBreak}},
          {"\x1b[200~\n\r\r\n\n\x1b[201~", {pastedBreak, pastedBreak, pastedBreak, pastedBreak}},
          {"\x1b[200~1\r\x1b[201~\n", {pasted('1'), pastedBreak, k(10)}},  // then Ctrl+J
          {"\x1b[200~1\t2\x1b[201~\t", {pasted('1'), pasted(' '), pasted('2'), k(9)}},
          {"\x1b[200~x\x1b[Ay\x1b[201~", {pasted('x'), pasted('['), pasted('A'), pasted('y')}},
          {"\x1b[200~£\x01\x03\x08\x7f\x1b\x1b[201~\x1b", {pasted(0x9C), k(27)}},
          {"\x1b[200~☺€\x1b[201~", {beep, beep}},
          {"\x1b[200~\x1b[201~", {}},
      },
      TerminalFamily::Xterm);
}

// A paste start whose end never comes: after the paste timeout the bytes are keys again, and a
// start of the end marker held back meanwhile was pasted text.
TEST(KeyDecoder, PasteWithoutItsEndEndsAtItsTimeout) {
  KeyDecoder decoder;
  Inputs out;
  decoder.feed("\x1b[200~ab\x1b[2", out);
  EXPECT_TRUE(decoder.inPaste());
  decoder.endPaste(out);
  EXPECT_FALSE(decoder.inPaste());
  EXPECT_FALSE(decoder.waiting());
  decoder.feed("\r\x1b[21~\x03", out);
  EXPECT_EQ(show(out),
            show({pasted('a'), pasted('b'), pasted('['), pasted('2'), k(13), x(68), k(3)}));
}

// A CR that ended a paste cut off by its timeout does not swallow an LF that starts the next.
TEST(KeyDecoder, ALineBreakOfACutOffPasteEndsWithIt) {
  KeyDecoder decoder;
  Inputs out;
  decoder.feed("\x1b[200~a\r", out);
  decoder.endPaste(out);
  decoder.feed("\x1b[200~\nb\x1b[201~", out);
  EXPECT_EQ(show(out), show({pasted('a'), pastedBreak, pastedBreak, pasted('b')}));
}

TEST(KeyDecoder, UnknownAndCutOffSequencesAreDroppedWhole) {
  checkTable(
      {
          {"\x1b[99~x", {k('x')}},
          {"\x1b[1;5X\x1b[Iy", {k('y')}},
          {"\x1b[?62;c\x1b[A", {x(72)}},
          {"\x1b[1;5\x1b[B", {x(80)}},
          {"\x1b[1;5\r", {k(13)}},
          {"\x1b[" + std::string(100, '1') + "~z", {k('z')}},
          {"\x1b[1;2;3;4;5;6;7Au", {k('u')}},
          {"\x1b[1;5", {}},
          {"\x1b[[", {}},
      },
      TerminalFamily::Xterm);
}

TEST(KeyDecoder, TimeoutEndsACutOffSequenceBeforeTheNextKey) {
  KeyDecoder decoder;
  Inputs out;
  decoder.feed("\x1b[1;5", out);
  EXPECT_TRUE(decoder.waiting());
  decoder.timeout(out);
  EXPECT_FALSE(decoder.waiting());
  decoder.feed("a", out);
  EXPECT_EQ(show(out), show({k('a')}));
}

}  // namespace
}  // namespace formulon::platform
