#include "core/hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "cp437_text.h"
#include "eval/evaluator.h"
#include "test_app.h"

namespace formulon {
namespace {

using formulon::testing::TestApp;

// A sheet numbered as the user sees it (line n is index n - 1) on the wired App, with every
// register empty as after start-up.
struct WiredSheet {
  WiredSheet() {
    std::fill(app().registers.upperRegs.begin(), app().registers.upperRegs.end(), EmptyValue);
  }
  App& app() { return test.app; }
  double& value(int number) { return app().sheet.value(number - 1); }
  void line(int number, std::string_view utf8) {
    app().sheet.line(number - 1) = testing::cp437Text(utf8);
    app().state.lastLine = std::max(app().state.lastLine, static_cast<std::int16_t>(number - 1));
  }
  // Enter on the line, as the main loop evaluates it: the line's value slot and x, y.
  void enter(int number) {
    app().state.currentLine = static_cast<std::int16_t>(number - 1);
    eval::evaluateFormula(app(), app().sheet.line(number - 1), value(number), app().registers.regX,
                          app().registers.regY);
  }
  void evaluate(std::string_view utf8) {
    Text text = testing::cp437Text(utf8);
    double result = 0;
    double x = EmptyValue;
    double y = EmptyValue;
    eval::evaluateFormula(app(), text, result, x, y);
  }

  TestApp test;
};

// During a calculation F1 with any modifier stops it as F1 does: an Esc typed just before F1
// reaches the program as Alt+F1. The help page is shown, and the key that closes it is left for
// the editor.
TEST(CalculationEvents, F1WithAnyModifierStopsALoop) {
  namespace scan = platform::scan;
  for (const std::uint8_t code : {scan::F1, scan::ShiftF1, scan::CtrlF1, scan::AltF1}) {
    TestApp test;
    App& app = test.app;
    testing::loadSheet(app, {"", "", "", "", testing::cp437Text("(x+1)>x0+£(-5(x<100000))")});
    app.registers.regX = 0;
    test.keys().append(platform::Key::extended(code), /*now=*/true);
    test.keys().append(platform::Key::plain('a'));  // closes the help page
    eval::evaluateFormula(app, app.sheet.line(4), app.sheet.value(4), app.registers.regX,
                          app.registers.regY);
    EXPECT_EQ(app.state.interrupted, 1) << int{code};
    EXPECT_LT(app.registers.regX, 10) << int{code};
    EXPECT_EQ(test.keys().peekKey(), platform::Key::plain('a')) << int{code};
  }
}

TEST(Progress, EveryThousandReferencesRedrawAndRestoreTheCursor) {
  WiredSheet s;
  s.line(5, "3");
  s.app().references.referenceCount = 999;
  platform::TextScreen& screen = s.test.screen();
  screen.locate(5, 60);
  screen.showCursor(false);
  s.evaluate("£5");
  EXPECT_EQ(s.app().references.referenceCount, 1000);
  EXPECT_FALSE(screen.cursorVisible());
  s.evaluate("£5");
  EXPECT_EQ(s.app().references.referenceCount, 0);
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(screen.row(), 5);
  EXPECT_EQ(screen.column(), 60);
}

TEST(Progress, ALoopThatRestartsItselfKeepsTheScreenCurrent) {
  WiredSheet s;
  s.line(5, "(x+1)>x0+£(-5(x<2500))");
  s.app().registers.regX = 0;
  platform::TextScreen& screen = s.test.screen();
  screen.putChar(0, 2, 2, 'Z', 0x07);  // a stale cell in the sheet area
  s.enter(5);
  EXPECT_EQ(s.app().registers.regX, 2500);
  EXPECT_NE(screen.cell(0, 2, 2).ch, 'Z');
}

TEST(Events, F1EndsARunningLoopAtItsNextLineReference) {
  WiredSheet s;
  s.line(5, "(x+1)>x0+£(-5(x<100000))");
  s.app().registers.regX = 0;
  s.test.keys().append(platform::Key::extended(platform::scan::F1), /*now=*/true);
  s.test.keys().append(platform::Key::plain('a'));  // closes the help page
  s.enter(5);
  EXPECT_EQ(s.app().state.interrupted, 1);
  EXPECT_LT(s.app().registers.regX, 10);
  EXPECT_EQ(s.app().references.nestingDepth, 0);
  EXPECT_EQ(s.test.keys().peekKey(), platform::Key::plain('a'));  // left for the editor
}

TEST(Loops, F1EndsALoopRunningAtNestingDepth) {
  WiredSheet s;
  s.line(3, "£4+1");
  s.line(4, "£5*2");
  s.line(5, "(x+1)>x0+£(-5(x<100000))");
  s.app().registers.regX = 0;
  s.test.keys().append(platform::Key::extended(platform::scan::F1), /*now=*/true);
  s.test.keys().append(platform::Key::plain('a'));  // closes the help page
  s.enter(3);
  EXPECT_EQ(s.app().state.interrupted, 1);
  EXPECT_LT(s.app().registers.regX, 10);
  EXPECT_EQ(s.app().references.nestingDepth, 0);
  // The reference that serves F1 (line 4's, the first once the events are on) yields 1 and ends
  // line 4 there; line 3 goes on with that value.
  EXPECT_EQ(s.value(4), 1);
  EXPECT_EQ(s.value(3), 2);
  EXPECT_EQ(s.test.keys().peekKey(), platform::Key::plain('a'));
}

// Another key typed during the loop stands before F1: F1 is found behind it, and the keys before
// it stay waiting in their order.
TEST(Events, F1BehindAnotherWaitingKeyStillEndsTheLoop) {
  WiredSheet s;
  s.line(5, "(x+1)>x0+£(-5(x<100000))");
  s.app().registers.regX = 0;
  s.test.keys().append({{platform::Key::plain('b'), true},
                        {platform::Key::plain('c'), true},
                        {platform::Key::extended(platform::scan::F1), true}});
  s.enter(5);
  EXPECT_EQ(s.app().state.interrupted, 1);
  EXPECT_LT(s.app().registers.regX, 10);
  EXPECT_EQ(s.test.keys().readKey(), platform::Key::plain('b'));
  EXPECT_EQ(s.test.keys().readKey(), platform::Key::plain('c'));
}

// A keyboard that takes the keys typed on its device in only as it is looked at, as a terminal
// does: until then no key waits, so line references look at it only at a progress redraw.
class DeviceKeyboard : public platform::HeadlessKeyboard {
 public:
  void typeOnDevice(platform::Key key) { device_.push_back(key); }
  std::optional<platform::Key> peekKey() override {
    takeIn();
    return HeadlessKeyboard::peekKey();
  }
  bool takeWaitingKey(platform::Key key) override {
    takeIn();
    return HeadlessKeyboard::takeWaitingKey(key);
  }

 private:
  void takeIn() {
    for (const platform::Key key : device_) press(key);
    device_.clear();
  }
  std::vector<platform::Key> device_;
};

TEST(Events, F1OnAKeyboardReadOnlyWhenLookedAtEndsTheLoopAtTheFirstRedraw) {
  platform::HeadlessPlatform headless;
  DeviceKeyboard keyboard;
  platform::Platform platform{headless.screen, keyboard, headless.sound, headless.clock};
  App app(platform);
  wireHooks(app);
  app.sheet.line(4) = testing::cp437Text("(x+1)>x0+£(-5(x<100000))");
  app.state.lastLine = 4;
  app.state.currentLine = 4;
  app.registers.regX = 0;
  keyboard.typeOnDevice(platform::Key::extended(platform::scan::F1));
  keyboard.append(platform::Key::plain('a'));  // closes the help page
  eval::evaluateFormula(app, app.sheet.line(4), app.sheet.value(4), app.registers.regX,
                        app.registers.regY);
  EXPECT_EQ(app.state.interrupted, 1);
  // The loop's 1001st reference at depth 1 (x = 1002 after the pass at depth 0) redraws the
  // progress, and looks at the keyboard first.
  EXPECT_EQ(app.registers.regX, 1002);
  EXPECT_EQ(app.references.nestingDepth, 0);
  EXPECT_EQ(keyboard.peekKey(), platform::Key::plain('a'));
}

}  // namespace
}  // namespace formulon
