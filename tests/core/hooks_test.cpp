#include "core/hooks.h"

#include <gtest/gtest.h>

#include "cp437_text.h"
#include "eval/evaluator.h"
#include "test_app.h"

namespace formulon {
namespace {

using formulon::testing::TestApp;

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

}  // namespace
}  // namespace formulon
