/*
 * Lays out the fixed parts of the 80 x 25 screen around the sheet: banner, help texts, register
 * panel and status line. A full redraw runs rebuildScreen first, which clears both pages and,
 * through drawTitleAndHelp, derives resultColumn and editWidth from sheetWidth. drawRegisterPanel
 * relies on that resultColumn, so it has to come afterwards, while the status line can be redrawn
 * by itself after an editing key. All drawing goes to the active page at the shared print position
 * and in the colour in force, so the order of the colour and position calls matters.
 */
#include "screen/layout.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "screen/colours.h"
#include "screen/draw.h"
#include "screen/number_field.h"

namespace formulon::screen {

namespace {

// Shown in place of the modes once a line has moved beyond a full sheet, until a key is typed.
constexpr std::string_view MovedBeyondNotice = "Line moved past End";

// The offset 37 in drawTitleAndHelp presumes this width of 40; a banner of another length would
// sit off centre.
constexpr std::string_view TitleBanner = "      Formulon  formula calculator      ";
static_assert(TitleBanner.size() == 40);

// Rows 20 to 23 of the work page, under the sheet ("\x9C" is the pound sign, "\x9F" the f-hook).
constexpr std::array<std::string_view, 4> HelpLines = {
    " + -  / ( * ) ^  0-9 > A-Z  f x y z @ !   \\=mean  ?= show ",
    " s=sin  c=cos t=tan  a=arc  q=sqr  i=int  |=abs   ?g=?Sex ",
    " l=log  n=ln  e=exp  p=pi   k=cbr  u=\x9C"
    "2() w=\x9C"
    "3()  ?h=?Hex ",
    " F4=\x9F   F5=\x9C  F6=@   F7=*   F8=^   r*=Reset A-z   ?o=?Oct ",
};

// Rows 2 to 19 of the help page.
constexpr std::array<std::string_view, 18> HelpPageTexts = {
    "Alt-C = Copy   a line  Alt-F = Find a string       F1 = Help+exit from a loop",
    "Alt-Z = Break  a line  Alt-N = Narrow the screen   F2 = Change colors",
    "Alt-I = Insert a line  Alt-E = funct. Ext. on/off  F3 = Select/Unselect a line",
    "Alt-D = Delete a line  Alt-R = Read shortcuts      F9 = Show constants",
    "' :   = Comment follows  TAB = f=f+line value",
    "\x9Cnn   = Insert line nn to the current formula",
    "\x9C(y;x)= Store x to reg @ and insert line y",
    "ux    = Store x to reg f and insert line 2  = \x9C(2+x>f0)",
    "wx    = Store x to reg f and insert line 3  = \x9C(3+x>f0)",
    "x>A>B = Store x to registers A and B",
    "x>\x9Cy  = Store x to line y",
    "== <  = Logical operators. (3<2)=0,  \x9C"
    "2==\x9C"
    "2 =-1",
    "Ctrl+Enter = Calculate with big numbers on adjacent lines",
    "examples:",
    "x=2x^3+x/3sy^2 = {[2*(x^3)]+[(x/3)*sin(y*y)]} >x",
    "g12203,12 = 1+22/60+3.12/3600,  hFf = o377 = b 11 111 111 = 255",
    "2>x0+3>AA+2xA\\ = 0 + 9 + 12\\ = 21/3 = 7",
    "",
};

// The status line of the narrow layout ends after its Ext field.
constexpr int NarrowStatusWidth = 41;

// A note stands in place of the status line's fields, cut to the line's width.
void printStatusNote(App& app, Layout layout) {
  const auto width = static_cast<std::size_t>(
      layout == Layout::Narrow ? NarrowStatusWidth : platform::TextScreen::Columns);
  // Cutting and then padding gives exactly the line's width, so a short note also wipes the fields
  // drawn there before.
  std::string shown = app.statusNote.substr(0, width);
  shown.resize(width, ' ');
  app.screen().print(shown);
}

// Gives the panel's column, one less below a width of 47 and one less again below 35: 47 gives 51,
// 46 gives 49 and 34 gives 36.
long long resultColumnFor(long long sheetWidth) {
  return 4 + sheetWidth - (sheetWidth < 47 ? 1 : 0) - (sheetWidth < 35 ? 1 : 0);
}

}  // namespace

// Leaves page 0 active without its panel, status line and sheet lines; the caller draws those
// next, as nextColourScheme does.
void rebuildScreen(App& app) {
  platform::TextScreen& screen = app.screen();
  ProgramState& state = app.state;
  screen.setActivePage(1);
  screen.setVisiblePage(0);
  screen.setColour(11, 0);
  screen.clearPage();
  for (std::size_t i = 0; i < HelpPageTexts.size(); ++i) {
    printAt(app, 2 + static_cast<int>(i), 3, HelpPageTexts[i]);
  }
  // The help page is always drawn in the full layout.
  const std::int16_t sheetWidth = state.sheetWidth;
  // The first drawTitleAndHelp call derives resultColumn and editWidth from this borrowed width.
  // The real width must be back before the second call, which derives them again for the work
  // page.
  state.sheetWidth = FullSheetWidth;
  drawTitleAndHelp(app);
  state.sheetWidth = sheetWidth;
  screen.setActivePage(0);
  screen.setVisiblePage(0);
  screen.setColour(14, state.backColor);
  screen.clearPage();
  drawTitleAndHelp(app);
}

// The banner takes the colour the caller has set, 11 on 0 for the help page and 14 on backColor
// for the work page; the help lines then switch to 14 on 2.
void drawTitleAndHelp(App& app) {
  platform::TextScreen& screen = app.screen();
  ProgramState& state = app.state;
  state.resultColumn = saturatedField(resultColumnFor(state.sheetWidth));
  // A width of 57 puts the banner at column 10; widths of 40 and less give 1 or lower, which is
  // held at column 1.
  printAt(app, 1, std::max(1, (state.sheetWidth - 37) / 2), TitleBanner);
  screen.showCursor(false);
  screen.setColour(14, 2);
  // A negative width would turn into a huge count here and show the lines whole; held at 0, it
  // shows none of them.
  const std::size_t shown = static_cast<std::size_t>(std::max<int>(state.sheetWidth, 0));
  for (std::size_t i = 0; i < HelpLines.size(); ++i) {
    printAt(app, 20 + static_cast<int>(i), 2, HelpLines[i].substr(0, shown));
  }
  applyPalette(app);
  state.editWidth = saturatedField(state.sheetWidth - 2);
}

void drawRegisterPanel(App& app) {
  const ProgramState& state = app.state;
  if (layoutOf(state) == Layout::Narrow) return;
  app.screen().setColour(0, 15);
  const Registers& registers = app.registers;
  const std::array<std::pair<std::string_view, double>, 4> panel = {{
      {" f ", registers.regF},
      {" x ", registers.regX},
      {" y ", registers.regY},
      {" z ", registers.regZ},
  }};
  for (std::size_t i = 0; i < panel.size(); ++i) {
    // The number follows its label at the print position, so it is left out when the label fails.
    if (printAt(app, 20 + static_cast<int>(i), state.resultColumn, panel[i].first)) {
      writeNumberField(app, panel[i].second);
    }
  }
}

void endTone(App& app) {
  app.sound().tone(3000, 0.2);
}

void drawStatusLine(App& app) {
  platform::TextScreen& screen = app.screen();
  const ProgramState& state = app.state;
  const Layout layout = layoutOf(state);
  // The narrow layout has no register panel; its status line stands right under the sheet.
  const int row = layout == Layout::Narrow ? state.viewSpan + 3 : 25;
  if (!screen.locate(row, 1)) return;
  screen.showCursor(false);
  screen.setColour(14, 5);
  // A note also replaces the moved-line notice and keeps the end tone silent.
  if (!app.statusNote.empty()) return printStatusNote(app, layout);
  screen.print(" Line");
  // Line and column are stored from 0 and shown from 1. On the last line the tone sounds at every
  // redraw that gets here.
  if (state.currentLine < LastLineIndex) {
    screen.print(printedNumber(state.currentLine + 1));
    screen.print(" Col");
    screen.print(printedNumber(state.cursorColumn + 1));
  } else {
    screen.print(" End");
    endTone(app);
  }
  padTo(app, 25);
  if (app.beyond.lineMoved()) {
    screen.print(MovedBeyondNotice);
  } else {
    // Both wordings of a field have equal length, so a toggle leaves no remains; 7 and 10
    // characters from column 25 end at column 41, the narrow line's width.
    screen.print(state.overwriteMode == 0 ? "Ins on " : "Ins off");
    screen.print(state.extMode == 1 ? "   Ext on " : "   Ext off");
  }
  if (layout == Layout::Narrow) return;
  if (layout == Layout::Full) {
    padTo(app, 46);
    screen.print("F9 off");
  }
  padTo(app, 60);
  screen.print("F1=Help    F10=Exit");
  // padTo stops short of its column, so column 80 needs a blank of its own.
  padTo(app, 80);
  screen.print(" ");
}

}  // namespace formulon::screen
