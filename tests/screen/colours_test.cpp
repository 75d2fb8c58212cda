/*
 * Exercises colour scheme switching, the F1 and F2 key events and the help page on a headless
 * platform, reading characters and attributes back from the text screen. The event tests queue
 * keys first and then call waitForKey or serveEvents, which act on enabled event keys and leave an
 * ordinary key in the keyboard, where peekKey finds it. palette[16] holds the scheme number,
 * starting at 0, so it shows how many F2 keys were served. Page 0 is the work page and page 1 the
 * help page.
 */
#include "screen/colours.h"

#include <gtest/gtest.h>

#include <vector>

#include "headless_app.h"
#include "key_scripts.h"
#include "screen/events.h"
#include "screen/layout.h"
#include "screen/number_field.h"
#include "screen_rows.h"

namespace formulon::screen {
namespace {

using testing::attributeAt;
using testing::colours;
using testing::rowText;

// Records which page was shown at every blocking wait.
class WatchingKeyboard : public platform::HeadlessKeyboard {
 public:
  explicit WatchingKeyboard(const platform::TextScreen& screen) : screen_(screen) {}
  void waitKey() override {
    // The page is noted before the base class waits, so an entry is the page on view while the
    // wait lasts.
    shownAtWait.push_back(screen_.visiblePage());
    platform::HeadlessKeyboard::waitKey();
  }
  std::vector<int> shownAtWait;

 private:
  const platform::TextScreen& screen_;
};

// Members are initialised in the order of their declaration, and the later ones are built from the
// earlier ones: keyboard from headless.screen, platform from keyboard, app from platform.
// Reordering them would use objects that are not yet constructed.
struct WatchedApp {
  platform::HeadlessPlatform headless;
  WatchingKeyboard keyboard{headless.screen};
  platform::Platform platform{headless.screen, keyboard, headless.sound, headless.clock};
  App app{platform};
};

struct SchemeRow {
  int bandColor1, bandColor2, textColor, backColor, palette1;
  const char* field;  // 12.5 under the scheme's template
};

TEST(ColourSchemes, SixStepsReturnToTheStartingScheme) {
  // Scheme 1 .. 5, then 0 again; start-up lowers the number by one and steps once.
  const SchemeRow expected[] = {
      {11, 7, 0, 1, 57, " 12.5000000000 "},  // start-up: scheme 0
      {6, 7, 0, 1, 57, " 12.5000000000 "},  {3, 7, 0, 4, 57, " 12.500000     "},
      {3, 6, 15, 4, 57, " 12.5000000    "}, {3, 7, 13, 4, 57, " 12.500000000  "},
      {0, 0, 14, 1, 1, " 12.5000000000 "},  {11, 7, 0, 1, 57, " 12.5000000000 "},
  };
  testing::HeadlessApp t;
  ProgramState& s = t.app.state;
  t.app.sheet.line(0) = "12.5";
  t.app.sheet.value(0) = 12.5;
  // From -1 the first step lands on scheme 0. The seven steps give 0, 1, 2, 3, 4, 5, 0, which is
  // step % 6.
  s.palette[16] = -1;
  for (std::size_t step = 0; step < std::size(expected); ++step) {
    s.redrawMark = -58;
    nextColourScheme(t.app);
    const SchemeRow& e = expected[step];
    EXPECT_EQ(s.palette[16], static_cast<int>(step % 6)) << step;
    EXPECT_EQ(s.bandColor1, e.bandColor1) << step;
    EXPECT_EQ(s.bandColor2, e.bandColor2) << step;
    EXPECT_EQ(s.textColor, e.textColor) << step;
    EXPECT_EQ(s.backColor, e.backColor) << step;
    EXPECT_EQ(s.palette[13], e.backColor) << step;
    EXPECT_EQ(s.palette[1], e.palette1) << step;
    EXPECT_EQ(t.screen().paletteRegister(1), e.palette1) << step;
    EXPECT_EQ(t.screen().paletteRegister(13), e.backColor) << step;
    // The whole screen is drawn anew in the scheme's colours.
    EXPECT_EQ(rowText(t.screen(), 0, 2, 65, 15), e.field) << step;
    EXPECT_EQ(attributeAt(t.screen(), 0, 2, 2), colours(e.textColor, e.bandColor2)) << step;
    EXPECT_EQ(attributeAt(t.screen(), 0, 1, 1), colours(14, e.backColor)) << step;
    EXPECT_EQ(rowText(t.screen(), 0, 25, 1, 5), " Line") << step;
    EXPECT_EQ(rowText(t.screen(), 0, 20, 62, 3), " f ") << step;
  }
}

TEST(ColourSchemes, AnySchemeNumberLandsOnOneOfTheSix) {
  // The last two are the ends of the 16-bit range. A C++ remainder keeps the sign of its left
  // operand, so a bare % 6 would leave -3 + 1 = -2 below zero.
  for (const int stored : {6, 7, -3, 32767, -32768}) {
    testing::HeadlessApp t;
    t.app.state.palette[16] = static_cast<std::int16_t>(stored);
    nextColourScheme(t.app);
    EXPECT_GE(t.app.state.palette[16], 0) << stored;
    EXPECT_LT(t.app.state.palette[16], 6) << stored;
  }
}

TEST(Events, F2IsServedWhileWaitingAndTheNextKeyStaysWaiting) {
  testing::HeadlessApp t;
  t.app.events.f2Enabled = true;
  testing::appendKeys(t, "<F2><F2>a");
  waitForKey(t.app);
  // Two served F2 keys take the scheme from 0 to 2; the a ends the wait without being read.
  EXPECT_EQ(t.app.state.palette[16], 2);
  EXPECT_EQ(t.app.keyboard().peekKey(), platform::Key::plain('a'));
}

TEST(Events, ADisabledEventArrivesAsAnOrdinaryKey) {
  testing::HeadlessApp t;
  testing::appendKeys(t, "<F2>");
  waitForKey(t.app);
  EXPECT_EQ(t.app.state.palette[16], 0);
  EXPECT_EQ(t.app.keyboard().peekKey(), platform::Key::extended(platform::scan::F2));
  EXPECT_FALSE(serveEvents(t.app));
}

TEST(Events, ServingAnEventKeepsThePrintPositionColourAndCursor) {
  testing::HeadlessApp t;
  t.app.events.f2Enabled = true;
  // Serving F2 redraws the screen, which prints elsewhere and in other colours, so this state has
  // to be put back afterwards.
  t.screen().locate(7, 33);
  t.screen().setColour(3, 4);
  t.screen().showCursor(true);
  testing::appendKeys(t, "<now><F2>");
  EXPECT_TRUE(serveEvents(t.app));
  EXPECT_EQ(t.screen().row(), 7);
  EXPECT_EQ(t.screen().column(), 33);
  EXPECT_EQ(t.screen().attribute(), colours(3, 4));
  EXPECT_TRUE(t.screen().cursorVisible());
  EXPECT_FALSE(serveEvents(t.app));  // nothing more waiting
}

TEST(HelpPage, ShowsPage1UntilAKeyAndSetsInterrupted) {
  WatchedApp w;
  App& app = w.app;
  rebuildScreen(app);
  app.events.f1Enabled = true;
  app.events.f2Enabled = true;
  app.state.workFilePath = "TALLY.FML";
  app.state.cursorColumn = 9;
  app.state.scrollOffset = 4;
  std::vector<platform::ScriptKey> keys;
  keys.push_back({platform::Key::extended(platform::scan::F1), false});
  keys.push_back({platform::Key::plain('x'), false});
  w.keyboard.append(keys);
  waitForKey(app);
  // The first wait ends with F1, the second, on the help page, with x. The third is back on the
  // work page and ends at once in the same x, which closing the page left unread.
  EXPECT_EQ(w.keyboard.shownAtWait, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(app.screen().visiblePage(), 0);
  EXPECT_EQ(app.keyboard().peekKey(), platform::Key::plain('x'));
  EXPECT_EQ(app.state.interrupted, 1);
  EXPECT_EQ(app.state.cursorColumn, 1);
  EXPECT_EQ(app.state.scrollOffset, 1);
  // Serving F1 switches its own event off, so another F1 would arrive as an ordinary key.
  EXPECT_FALSE(app.events.f1Enabled);
  EXPECT_TRUE(app.events.f2Enabled);
  const std::string expected(" TALLY.FML Ver3.5 Free memory:" + printedNumber(freeTextMemory()));
  EXPECT_EQ(rowText(app.screen(), 1, 25), expected + std::string(80 - expected.size(), ' '));
  EXPECT_EQ(attributeAt(app.screen(), 1, 25, 1), colours(14, 5));
  EXPECT_EQ(attributeAt(app.screen(), 1, 25, 80), colours(14, 5));
  EXPECT_EQ(rowText(app.screen(), 0, 25), std::string(80, ' '));  // the work page is untouched
  EXPECT_EQ(app.screen().activePage(), 0);
}

TEST(HelpPage, ALongPathShowsItsLast50Characters) {
  testing::HeadlessApp t;
  const std::string folder = "/home/someone/with/a/rather/long/folder/name/for/the/sheet/";
  t.app.state.workFilePath = folder + "TALLY.FML";
  testing::appendKeys(t, "x");
  showHelpPage(t.app);
  const std::string path = t.app.state.workFilePath;
  // The path has 59 + 9 = 68 characters, so its first 18 are cut. One blank, 50 characters of path
  // and the 20 of the fixed text make the 71 columns compared.
  EXPECT_EQ(rowText(t.screen(), 1, 25, 1, 71),
            " " + path.substr(path.size() - 50) + " Ver3.5 Free memory:");
}

TEST(HelpPage, F1InsideTheHelpPageClosesItAndF2IsStillServed) {
  testing::HeadlessApp t;
  t.app.events.f1Enabled = true;
  t.app.events.f2Enabled = true;
  // The first F1 opens the page and disables its event, F2 then steps the scheme from 0 to 1 with
  // the page still open, and the second F1, now an ordinary key, closes it and stays unread.
  testing::appendKeys(t, "<F1><F2><F1>");
  waitForKey(t.app);
  EXPECT_EQ(t.app.state.palette[16], 1);
  EXPECT_EQ(t.app.keyboard().peekKey(), platform::Key::extended(platform::scan::F1));
  EXPECT_EQ(t.screen().visiblePage(), 0);
}

}  // namespace
}  // namespace formulon::screen
