// Texts carved from an arena: one after another in its block, counted in the text pool like any
// other, valid after the arena is closed and while its other texts come and go; the heap serves
// other threads, texts made outside an arena, and what does not fit.
#include <gtest/gtest.h>

#include <thread>

#include "platform/text.h"

namespace formulon {
namespace {

// Whether b's storage follows a's in one arena block.
bool follows(const Text& a, const Text& b) {
  return b.data() == a.data() + a.capacity() + 1 + TextArena::Gap;
}

TEST(TextArena, TextsOfAScopeFollowOneAnotherAndOutliveIt) {
  const std::int64_t before = TextPool::used();
  Text first;
  Text second;
  Text third;
  {
    TextArena::Scope arena(100000);
    first.assign(1000, 'a');
    second.assign(3000, 'b');
    third.assign(20000, 'c');
    EXPECT_TRUE(follows(first, second));
    EXPECT_TRUE(follows(second, third));
  }
  EXPECT_EQ(TextPool::used(), before + 1001 + 3001 + 20001);
  releaseText(second);  // its pages go back; the others keep theirs
  EXPECT_EQ(first, Text(1000, 'a'));
  EXPECT_EQ(third, Text(20000, 'c'));
  third += 'd';  // grows onto the heap
  EXPECT_EQ(third, Text(20000, 'c') + "d");
  releaseText(first);
  releaseText(third);
  EXPECT_EQ(TextPool::used(), before);
}

TEST(TextArena, TheHeapServesOtherThreadsAndWhatDoesNotFit) {
  TextArena::Scope arena(5000);  // a block of two pages
  Text carved(3000, 'a');
  Text next(3000, 'b');
  ASSERT_TRUE(follows(carved, next));
  Text tooLarge(3000, 'c');  // more than the block has left
  EXPECT_FALSE(follows(next, tooLarge));
  std::thread([&] {
    Text elsewhere(100, 'd');
    EXPECT_FALSE(follows(next, elsewhere));
  }).join();
}

// Each closed arena goes back once its texts have, so that a program that loads again and again
// (the memory-full recovery) gets a block every time: the same one, which is kept for the next.
TEST(TextArena, ArenasComeBackOnceTheirTextsAreReleased) {
  const char* block = nullptr;
  for (int round = 0; round < 12; ++round) {
    Text a;
    Text b;
    {
      TextArena::Scope arena(5000);
      a.assign(1000, 'x');
      b.assign(1000, 'y');
    }
    EXPECT_TRUE(follows(a, b)) << round;
    if (round == 0) block = a.data();
    EXPECT_EQ(a.data(), block) << round;
  }
}

}  // namespace
}  // namespace formulon
