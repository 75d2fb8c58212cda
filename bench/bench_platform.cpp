// Terminal output per keystroke and per full repaint, and key decoding speed.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/renderer.h"
#include "platform/terminal.h"
#include "platform/text_screen.h"

namespace {

using formulon::platform::ColourDepth;
using formulon::platform::DecodedInput;
using formulon::platform::KeyDecoder;
using formulon::platform::renderFrame;
using formulon::platform::TerminalView;
using formulon::platform::TextScreen;

std::uint8_t attr(int foreground, int background) {
  return TextScreen::makeAttribute(foreground, background);
}

// A work page as the program draws it: title, banded sheet rows with formulas and result
// fields, help lines, the register panel and the status line, in the default palette.
void drawWorkPage(TextScreen& screen) {
  const int palette[] = {0, 57, 2, 59, 4, 5, 6, 63, -1, 0, -1, 59, -1, 1, 62, 55};
  for (int i = 0; i < 16; ++i) {
    if (palette[i] >= 0) screen.setPaletteRegister(i, palette[i]);
  }
  screen.setColour(14, 1);
  screen.clearPage();
  screen.putText(0, 1, 10, "        Formulon  formula calculator    ", attr(14, 1));
  for (int row = 2; row <= 18; ++row) {
    int band = ((row - 2) / 3) % 2 == 0 ? 7 : 11;
    std::string formula =
        "x=2x^3+x/3sy^2 \x9C" + std::to_string(row) + " ' line " + std::to_string(row);
    formula.resize(58, ' ');
    screen.putText(0, row, 2, formula, attr(0, band));
    screen.putText(0, row, 62, "  1.234567E+012  ", attr(0, band));
  }
  const char* help[] = {" + -  / ( * ) ^  0-9 > A-Z  f x y z @ !   \\=mean  ?= show ",
                        " s=sin  c=cos t=tan  a=arc  q=sqr  i=int  |=abs   ?g=?Sex ",
                        " l=log  n=ln  e=exp  p=pi   k=cbr  u=\x9C"
                        "2() w=\x9C"
                        "3()  ?h=?Hex ",
                        " F4=\x9F   F5=\x9C   F6=@   F7=*   F8=^   r*=Reset A-z   ?o=?Oct "};
  for (int i = 0; i < 4; ++i) {
    screen.putText(0, 20 + i, 2, help[i], attr(14, 2));
    screen.putText(0, 20 + i, 62, std::string(" ") + "fxyz"[i] + "   3.141592653589", attr(0, 15));
  }
  std::string status =
      " Line 12  Col 7          Ins on    Ext off    F9 off        F1=Help    F10=Exit  ";
  status.resize(80, ' ');
  screen.putText(0, 25, 1, status, attr(14, 5));
  screen.locate(12, 10);
  screen.showCursor(true);
}

// Typing one character: the editor writes it in the sheet row, the cursor moves on and the
// status line shows the new column in its own colours.
void TypeOneCharacter(benchmark::State& state) {
  TextScreen screen;
  drawWorkPage(screen);
  TerminalView view;
  std::string out;
  renderFrame(screen, ColourDepth::TrueColour, view, out);
  std::size_t bytes = 0, most = 0;
  int column = 10;
  std::uint8_t ch = 'a';
  for (auto _ : state) {
    screen.putChar(0, 12, column, ch, attr(0, 11));
    screen.putText(0, 25, 15, std::to_string(column - 1) + " ", attr(14, 5));
    screen.locate(12, column + 1);
    column = column >= 50 ? 10 : column + 1;
    ch = ch == 'z' ? 'a' : static_cast<std::uint8_t>(ch + 1);
    out.clear();
    renderFrame(screen, ColourDepth::TrueColour, view, out);
    bytes += out.size();
    most = std::max(most, out.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_key"] =
      static_cast<double>(bytes) / static_cast<double>(state.iterations());
  state.counters["most_bytes_per_key"] = static_cast<double>(most);
  state.counters["limit"] = 64;
}
BENCHMARK(TypeOneCharacter);

void FullRepaint(benchmark::State& state) {
  auto depth = static_cast<ColourDepth>(state.range(0));
  TextScreen screen;
  drawWorkPage(screen);
  TerminalView view;
  std::string out;
  for (auto _ : state) {
    view.invalidate();
    out.clear();
    renderFrame(screen, depth, view, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
  if (depth == ColourDepth::TrueColour) state.counters["limit"] = 16384;
}
BENCHMARK(FullRepaint)->ArgName("depth")->Arg(0)->Arg(1)->Arg(2);

// Terminal input as typed and pasted: text, UTF-8 letters, cursor and function keys, modified
// keys in the xterm and kitty forms.
std::string typicalInput() {
  const std::string pieces[] = {"2x^3+sin(45)/7\r",
                                "£12+ä°§",
                                "\x1b[A",
                                "\x1b[1;5C",
                                "\x1bOP",
                                "\x1b[15;2~",
                                "\x1b[13;5u",
                                "\x1b"
                                "f",
                                "\x7f",
                                "\x1b[27;5;106~",
                                "\x1b[200~pasted text\x1b[201~"};
  std::string input;
  while (input.size() < (1 << 20)) {
    for (const std::string& piece : pieces) input += piece;
  }
  return input;
}

void Decode(benchmark::State& state) {
  std::string input = typicalInput();
  KeyDecoder decoder;
  std::vector<DecodedInput> out;
  out.reserve(input.size());
  for (auto _ : state) {
    out.clear();
    decoder.feed(input, out);
    benchmark::DoNotOptimize(out.data());
  }
  const auto bytes = state.iterations() * static_cast<benchmark::IterationCount>(input.size());
  state.SetBytesProcessed(bytes);
  state.counters["MB_per_s"] =
      benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsRate);
  state.counters["limit_MB_per_s"] = 50;
}
BENCHMARK(Decode);

// A calculation polling the keyboard at every step, on a real (pseudo) terminal: the tty is read
// and the screen drawn only now and then, so a poll costs little more than a clock reading.
void PollKeyboard(benchmark::State& state) {
  int master = -1, slave = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  int savedIn = ::dup(0), savedOut = ::dup(1);
  ::dup2(slave, 0);
  ::dup2(slave, 1);
  {
    formulon::platform::TerminalPlatform terminal(
        formulon::platform::TerminalOptions{.quiet = true});
    std::string error;
    if (terminal.start(error)) {
      formulon::platform::Keyboard& keyboard = terminal.platform().keyboard;
      for (auto _ : state) benchmark::DoNotOptimize(keyboard.peekKey());
    } else {
      state.SkipWithError(error.c_str());
    }
  }
  ::dup2(savedIn, 0);
  ::dup2(savedOut, 1);
  ::close(savedIn);
  ::close(savedOut);
  ::close(slave);
  ::close(master);
}
BENCHMARK(PollKeyboard);

}  // namespace

BENCHMARK_MAIN();
