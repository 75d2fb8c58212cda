/*
 * Draws the parts of the screen on a headless text screen and compares rows, attributes and
 * derived state with expected values. drawTitleAndHelp derives resultColumn and editWidth from
 * sheetWidth and loads the palette registers, so the register panel tests call it before
 * drawRegisterPanel, which draws at the result column. rebuildScreen is checked for the work page
 * and the help page together, drawStatusLine by itself on rows filled beforehand. Screen rows and
 * columns count from 1, while currentLine and cursorColumn count from 0.
 */
#include "screen/layout.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

#include "cp437_text.h"
#include "headless_app.h"
#include "screen_rows.h"

namespace formulon::screen {
namespace {

using testing::attributeAt;
using testing::colours;
using testing::cp437;
using testing::rowText;

std::string padded(std::string text, std::size_t width = 80) {
  // Resizing cuts as well as pads: a text longer than width loses its end.
  text.resize(width, ' ');
  return text;
}

// A row as columns and the texts that start there, blanks between them.
std::string row(std::initializer_list<std::pair<int, std::string>> pieces) {
  std::string text;
  for (const auto& [column, piece] : pieces) {
    // Pieces must come in ascending columns without overlap, since resizing to a smaller size
    // would cut off text already placed. Column 1 resizes to 0 and adds no blanks.
    text.resize(static_cast<std::size_t>(column - 1), ' ');
    text += piece;
  }
  return text;
}

// The Ins and Ext fields take 17 characters from column 25 and end at column 41, so substr(41)
// keeps what starts at column 42. The key names are 21 characters from column 60 and fill the row
// exactly to column 80.
const std::string FullTail = row({{46, "F9 off"}, {60, "F1=Help    F10=Exit  "}}).substr(41);
const std::string ListTail = row({{60, "F1=Help    F10=Exit  "}}).substr(41);

struct StatusCase {
  const char* name;
  std::function<void(ProgramState&)> setup;
  // The screen row where the status line is expected; the other 24 rows must stay as they were.
  int row;
  std::string expected;  // from column 1; the rest of the row keeps the x's it was filled with
  bool endTone;
};

// Test names stay stable: a case prints as its name, not as its bytes.
void PrintTo(const StatusCase& c, std::ostream* out) {
  *out << c.name;
}

const StatusCase StatusCases[] = {
    {"full", [](ProgramState&) {}, 25,
     row({{1, " Line 1  Col 1 "}, {25, "Ins on    Ext off"}}) + FullTail, false},
    {"register_list",
     [](ProgramState& s) {
       // With this width and the extra rows the F9 field is absent, hence ListTail. The zero-based
       // 11 and 123 are shown as 12 and 124.
       s.sheetWidth = 51;
       s.extraRows = 6;
       s.overwriteMode = 1;
       s.extMode = 1;
       s.currentLine = 11;
       s.cursorColumn = 123;
     },
     25, row({{1, " Line 12  Col 124 "}, {25, "Ins off   Ext on "}}) + ListTail, false},
    {"many_digits_keep_column_25",
     [](ProgramState& s) {
       // The longest numbers make a text of 22 characters, which still ends before column 25, so
       // the Ins field does not shift.
       s.currentLine = 1998;
       s.cursorColumn = 32766;
     },
     25, row({{1, " Line 1999  Col 32767 "}, {25, "Ins on    Ext off"}}) + FullTail, false},
    {"narrow_compact",
     [](ProgramState& s) {
       // In the narrow sheet the line moves up with the view: a span of 12 puts it on row 15. The
       // text ends at column 41, without the key names.
       s.sheetWidth = 22;
       s.viewSpan = 12;
     },
     15, row({{1, " Line 1  Col 1 "}, {25, "Ins on    Ext off"}}), false},
    {"narrow_full_view",
     [](ProgramState& s) {
       // An extMode of 5 reads as "Ext off", unlike the 1 of register_list. With the view span
       // left at its initial value the line is on row 19.
       s.sheetWidth = 22;
       s.extMode = 5;
     },
     19, row({{1, " Line 1  Col 1 "}, {25, "Ins on    Ext off"}}), false},
    {"end", [](ProgramState& s) { s.currentLine = 2000; }, 25,
     row({{1, " Line End"}, {25, "Ins on    Ext off"}}) + FullTail, true},
};

class StatusLineTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusLineTest, DrawsTheFields) {
  const StatusCase& c = GetParam();
  testing::HeadlessApp t;
  // A blank screen would hide the difference between a cell drawn as a blank and one not drawn at
  // all; the x's make it visible.
  for (int row = 1; row <= 25; ++row) t.screen().putText(0, row, 1, std::string(80, 'x'), 0x07);
  c.setup(t.app.state);
  drawStatusLine(t.app);
  const std::string expected = c.expected + std::string(80 - c.expected.size(), 'x');
  EXPECT_EQ(rowText(t.screen(), 0, c.row), expected);
  EXPECT_EQ(attributeAt(t.screen(), 0, c.row, 1), colours(14, 5));
  // The size of the expected text is also its last column: 80 in the full layout, 41 in the narrow
  // one.
  EXPECT_EQ(attributeAt(t.screen(), 0, c.row, static_cast<int>(c.expected.size())), colours(14, 5));
  EXPECT_FALSE(t.screen().cursorVisible());
  const std::vector<std::string> tones =
      c.endTone ? std::vector<std::string>{"tone 3000 0.2"} : std::vector<std::string>{};
  EXPECT_EQ(t.sounds(), tones);
  for (int row = 1; row <= 25; ++row) {
    if (row != c.row) {
      EXPECT_EQ(rowText(t.screen(), 0, row), std::string(80, 'x')) << row;
    }
  }
}

// param.param is the StatusCase inside gtest's TestParamInfo. The name becomes part of the test
// name, so two cases must not share one.
INSTANTIATE_TEST_SUITE_P(Layouts, StatusLineTest, ::testing::ValuesIn(StatusCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(StatusLine, ARowOffTheScreenDrawsNothing) {
  testing::HeadlessApp t;
  t.app.state.sheetWidth = 0;
  // The row that follows from this span lies far below row 25, and the call has to leave the whole
  // page blank.
  t.app.state.viewSpan = 30000;
  drawStatusLine(t.app);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(rowText(t.screen(), 0, row), std::string(80, ' '));
}

TEST(RebuildScreen, DrawsTheWorkPageAndTheHelpPage) {
  testing::HeadlessApp t;
  ProgramState& s = t.app.state;
  // A page colour other than 0 tells the work page from the help page, whose background is 0.
  s.backColor = 1;
  rebuildScreen(t.app);
  const platform::TextScreen& screen = t.screen();
  EXPECT_EQ(screen.activePage(), 0);
  EXPECT_EQ(screen.visiblePage(), 0);
  EXPECT_EQ(s.resultColumn, 62);
  EXPECT_EQ(s.editWidth, 56);

  // Work page: banner at columns 10-49 on the page colour, help lines at 2-59 in yellow on green.
  const std::string banner = rowText(screen, 0, 1, 10, 40);
  EXPECT_EQ(banner.front(), ' ');
  EXPECT_EQ(banner.back(), ' ');
  EXPECT_NE(banner.find("Formulon"), std::string::npos);
  // Nine blanks, the 40 banner columns and blanks to the end: nothing else stands in row 1.
  EXPECT_EQ(rowText(screen, 0, 1), padded(std::string(9, ' ') + banner));
  EXPECT_EQ(attributeAt(screen, 0, 1, 10), colours(14, 1));
  EXPECT_EQ(attributeAt(screen, 0, 2, 30), colours(14, 1));
  const char* helpLines[] = {
      " + -  / ( * ) ^  0-9 > A-Z  f x y z @ !   \\=mean  ?= show ",
      " s=sin  c=cos t=tan  a=arc  q=sqr  i=int  |=abs   ?g=?Sex ",
      " l=log  n=ln  e=exp  p=pi   k=cbr  u=£2() w=£3()  ?h=?Hex ",
      " F4=ƒ   F5=£  F6=@   F7=*   F8=^   r*=Reset A-z   ?o=?Oct ",
  };
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rowText(screen, 0, 20 + i), padded(" " + cp437(helpLines[i]))) << i;
    EXPECT_EQ(attributeAt(screen, 0, 20 + i, 2), colours(14, 2));
    EXPECT_EQ(attributeAt(screen, 0, 20 + i, 59), colours(14, 2));
    // The help lines are 58 characters wide, so they end at column 59 and the page colour starts
    // again at column 60.
    EXPECT_EQ(attributeAt(screen, 0, 20 + i, 60), colours(14, 1));
    // The help page carries the same lines.
    EXPECT_EQ(rowText(screen, 1, 20 + i), padded(" " + cp437(helpLines[i])));
  }

  // Help page: the 18 texts at column 3 of rows 2-19 in light cyan on black.
  const char* helpPage[] = {
      "Alt-C = Copy   a line  Alt-F = Find a string       F1 = Help+exit from a loop",
      "Alt-Z = Break  a line  Alt-N = Narrow the screen   F2 = Change colors",
      "Alt-I = Insert a line  Alt-E = funct. Ext. on/off  F3 = Select/Unselect a line",
      "Alt-D = Delete a line  Alt-R = Read shortcuts      F9 = Show constants",
      "' :   = Comment follows  TAB = f=f+line value",
      "£nn   = Insert line nn to the current formula",
      "£(y;x)= Store x to reg @ and insert line y",
      "ux    = Store x to reg f and insert line 2  = £(2+x>f0)",
      "wx    = Store x to reg f and insert line 3  = £(3+x>f0)",
      "x>A>B = Store x to registers A and B",
      "x>£y  = Store x to line y",
      "== <  = Logical operators. (3<2)=0,  £2==£2 =-1",
      "Ctrl+Enter = Calculate with big numbers on adjacent lines",
      "examples:",
      "x=2x^3+x/3sy^2 = {[2*(x^3)]+[(x/3)*sin(y*y)]} >x",
      "g12203,12 = 1+22/60+3.12/3600,  hFf = o377 = b 11 111 111 = 255",
      "2>x0+3>AA+2xA\\ = 0 + 9 + 12\\ = 21/3 = 7",
      "",
  };
  for (int i = 0; i < 18; ++i) {
    // The last text is empty, which makes row 19 a blank row on the help page.
    EXPECT_EQ(rowText(screen, 1, 2 + i), padded("  " + cp437(helpPage[i]))) << i;
  }
  EXPECT_EQ(attributeAt(screen, 1, 2, 3), colours(11, 0));
  EXPECT_EQ(rowText(screen, 1, 1, 10, 40), banner);
  EXPECT_EQ(attributeAt(screen, 1, 1, 10), colours(11, 0));
}

TEST(RebuildScreen, TheHelpPageKeepsTheFullLayoutInANarrowSheet) {
  testing::HeadlessApp t;
  // The help page is drawn with the full layout whatever the sheet width, yet the state must come
  // back with the narrow values: 22, 24 and 20. The banner shows the difference, at column 10 on
  // the help page and column 1 on the work page.
  t.app.state.sheetWidth = 22;
  rebuildScreen(t.app);
  EXPECT_EQ(t.app.state.sheetWidth, 22);
  EXPECT_EQ(t.app.state.resultColumn, 24);
  EXPECT_EQ(t.app.state.editWidth, 20);
  EXPECT_EQ(rowText(t.screen(), 1, 1, 10, 40), rowText(t.screen(), 0, 1, 1, 40));
  EXPECT_EQ(rowText(t.screen(), 1, 20, 2, 58).size(), 58u);
  EXPECT_EQ(rowText(t.screen(), 1, 20, 59, 2), "  ");
  EXPECT_NE(rowText(t.screen(), 1, 20, 50, 9), std::string(9, ' '));
  // At width 22 the help lines fill columns 2 to 23 of the work page, so the row is blank from
  // column 24.
  EXPECT_EQ(rowText(t.screen(), 0, 20, 24, 10), std::string(10, ' '));
}

struct WidthCase {
  int sheetWidth;
  int resultColumn;
  int bannerColumn;
};

TEST(DrawTitleAndHelp, DerivedValuesFollowTheWidth) {
  // The gap from width to result column is 4 from width 47 up, 3 from 35 to 46 and 2 at 34 and
  // below. The 40-column banner is centred with halves rounded up: 58 gives 1 + 18 / 2 = 10, 51
  // gives 1 + 5.5, so 7. Below width 40 it stays at column 1.
  const WidthCase cases[] = {{58, 62, 10}, {51, 55, 7}, {47, 51, 5}, {46, 49, 4},
                             {35, 38, 1},  {34, 36, 1}, {22, 24, 1}, {40, 43, 1}};
  for (const WidthCase& c : cases) {
    testing::HeadlessApp t;
    t.app.state.sheetWidth = static_cast<std::int16_t>(c.sheetWidth);
    drawTitleAndHelp(t.app);
    EXPECT_EQ(t.app.state.resultColumn, c.resultColumn) << c.sheetWidth;
    EXPECT_EQ(t.app.state.editWidth, c.sheetWidth - 2) << c.sheetWidth;
    EXPECT_NE(rowText(t.screen(), 0, 1, c.bannerColumn, 40).find("Formulon"), std::string::npos)
        << c.sheetWidth;
    const std::string help = " s=sin  c=cos t=tan  a=arc  q=sqr  i=int  |=abs   ?g=?Sex ";
    // One column more than the width is read, to show that the text is cut at the sheet width and
    // followed by a blank.
    EXPECT_EQ(rowText(t.screen(), 0, 21, 2, c.sheetWidth + 1),
              help.substr(0, static_cast<std::size_t>(c.sheetWidth)) + " ")
        << c.sheetWidth;
  }
}

TEST(DrawTitleAndHelp, AppliesThePaletteTable) {
  testing::HeadlessApp t;
  ProgramState& s = t.app.state;
  s.palette[0] = 8;
  s.palette[5] = 99;  // beyond the 64 colours: refused, the register keeps its colour
  drawTitleAndHelp(t.app);
  for (int attribute = 0; attribute < 16; ++attribute) {
    const int entry = s.palette[static_cast<std::size_t>(attribute)];
    // The valid entries are 0 to 63; a register whose entry is outside them must still have its
    // default colour.
    const int expected = entry >= 0 && entry < 64
                             ? entry
                             : platform::DefaultEgaPalette[static_cast<std::size_t>(attribute)];
    EXPECT_EQ(t.screen().paletteRegister(attribute), expected) << attribute;
  }
  // The border takes its colour from palette[0].
  EXPECT_EQ(t.screen().border(), 8);
}

TEST(DrawTitleAndHelp, AbsurdWidthsDrawNothingOutsideTheScreen) {
  for (const int width : {0, -5, 30000, 32767, -32768}) {
    testing::HeadlessApp t;
    t.app.state.sheetWidth = static_cast<std::int16_t>(width);
    rebuildScreen(t.app);
    drawRegisterPanel(t.app);
    drawStatusLine(t.app);
    // The result is held within 16 bits: -32768 - 2 would wrap round to a positive number, so it
    // stays at -32768.
    EXPECT_EQ(t.app.state.editWidth, std::max(-32768, std::min(32767, width - 2))) << width;
  }
}

TEST(RegisterPanel, ShowsFXYZBesideTheHelpLines) {
  testing::HeadlessApp t;
  // Width 51 gives result column 55, so the panel covers columns 55 to 72. Register y is left
  // unset here and shows as zero, and the minus sign of z takes the place of a blank, which keeps
  // the digits aligned.
  t.app.state.sheetWidth = 51;
  t.app.state.palette[13] = 4;
  drawTitleAndHelp(t.app);
  t.app.registers.regF = 1;
  t.app.registers.regX = 2.5;
  t.app.registers.regZ = -3;
  drawRegisterPanel(t.app);
  EXPECT_EQ(rowText(t.screen(), 0, 20, 55, 18), " f  1.0000000     ");
  EXPECT_EQ(rowText(t.screen(), 0, 21, 55, 18), " x  2.5000000     ");
  EXPECT_EQ(rowText(t.screen(), 0, 22, 55, 18), " y  0.0000000     ");
  EXPECT_EQ(rowText(t.screen(), 0, 23, 55, 18), " z -3.0000000     ");
  EXPECT_EQ(attributeAt(t.screen(), 0, 20, 55), colours(0, 7));
  EXPECT_EQ(attributeAt(t.screen(), 0, 23, 72), colours(0, 7));
  EXPECT_EQ(rowText(t.screen(), 0, 20, 73, 8), std::string(8, ' '));
}

TEST(RegisterPanel, AbsentInTheNarrowLayout) {
  testing::HeadlessApp t;
  t.app.state.sheetWidth = 22;
  drawTitleAndHelp(t.app);
  drawRegisterPanel(t.app);
  // The result column is 24 at this width, so the rows are checked from there to column 80.
  for (int row = 20; row <= 23; ++row)
    EXPECT_EQ(rowText(t.screen(), 0, row, 24, 57), std::string(57, ' '));
}

}  // namespace
}  // namespace formulon::screen
