/*
 * Checks when checkMemory returns at once and when it shows the memory-full screen and waits for
 * Esc. A filler text sets the free bytes to an exact count, scripted keys end the wait, and page 0
 * is then read back row by row. With free passed in as 0 the measured count decides; passed in as
 * 123 it brings up the screen with no shortage arranged. Either way free comes back holding the
 * measured count.
 */
#include "screen/memory_check.h"

#include <gtest/gtest.h>

#include "headless_app.h"
#include "key_scripts.h"
#include "screen_rows.h"

namespace formulon::screen {
namespace {

using testing::attributeAt;
using testing::colours;
using testing::rowText;

// A small text pool of which a filler text takes all but the bytes a test leaves free.
struct SmallPool {
  // Must stay ahead of filler: members are built in order of declaration and destroyed in reverse,
  // so the capacity is in force for the whole life of filler.
  testing::ScopedTextMemory capacity{1 << 20};
  Text filler;
};

void expectMemoryFullScreen(const platform::TextScreen& screen) {
  EXPECT_EQ(rowText(screen, 0, 20), " MEMORY FULL" + std::string(68, ' '));
  EXPECT_EQ(rowText(screen, 0, 21), std::string(80, ' '));
  EXPECT_EQ(rowText(screen, 0, 22), " Press ESC and F10 to exit" + std::string(54, ' '));
  EXPECT_EQ(rowText(screen, 0, 23), " and to save your formulas" + std::string(54, ' '));
  EXPECT_EQ(attributeAt(screen, 0, 1, 1), colours(14, 4));
  EXPECT_EQ(attributeAt(screen, 0, 25, 80), colours(14, 4));
}

TEST(CheckMemory, EnoughRoomReturnsAtOnce) {
  SmallPool pool;
  testing::HeadlessApp t;
  testing::leaveFreeTextMemory(pool.filler, 6001);
  double free = 0;
  checkMemory(t.app, free);
  EXPECT_EQ(free, 6001);
  EXPECT_EQ(rowText(t.screen(), 0, 20), std::string(80, ' '));
}

TEST(CheckMemory, At6000BytesTheScreenWaitsForEscape) {
  SmallPool pool;
  testing::HeadlessApp t;
  testing::leaveFreeTextMemory(pool.filler, 6000);
  // The first three keys must not end the wait. Esc does, and b stays behind to show that
  // checkMemory took nothing after Esc.
  testing::appendKeys(t, "a<F10><enter><esc>b");
  double free = 0;
  checkMemory(t.app, free);
  EXPECT_EQ(free, 6000);
  expectMemoryFullScreen(t.screen());
  EXPECT_EQ(t.screen().row(), 23);
  EXPECT_EQ(t.screen().column(), 29);  // the next print zone
  EXPECT_EQ(t.app.keyboard().readKey(), std::nullopt);
  t.keys().waitKey();
  EXPECT_EQ(t.app.keyboard().readKey(), platform::Key::plain('b'));
}

TEST(CheckMemory, ShowsTheScreenOnRequestAndServesTheEvents) {
  testing::HeadlessApp t;
  t.app.state.workFilePath = "TALLY.FML";
  testing::appendKeys(t, "<F1>x<esc>");
  double free = 123;
  checkMemory(t.app, free);
  EXPECT_EQ(free, static_cast<double>(freeTextMemory()));
  EXPECT_EQ(t.app.state.interrupted, 1);  // F1 was served
  expectMemoryFullScreen(t.screen());
  EXPECT_FALSE(t.app.events.f1Enabled);  // as the caller had them
  EXPECT_FALSE(t.app.events.f2Enabled);

  // Runs on the same app, whose page still holds the memory-full screen from the first half.
  testing::appendKeys(t, "<F2><esc>");
  free = 123;
  checkMemory(t.app, free);
  EXPECT_EQ(t.app.state.palette[16], 1);
  // F2 drew the work page over the memory-full screen.
  EXPECT_EQ(rowText(t.screen(), 0, 20, 1, 12), rowText(t.screen(), 1, 20, 1, 12));
}

}  // namespace
}  // namespace formulon::screen
