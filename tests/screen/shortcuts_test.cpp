/*
 * Checks the shortcut picker from the sheet to the chosen text. collectShortcuts gathers the sheet
 * indexes of lines starting with "<", shortcutLabel splits such a line into insert text and label,
 * and pickShortcut shows the labels in a box and follows the keys until Enter returns the insert
 * text or Esc an empty one. The tests queue the keys beforehand, so a picker that asks for more
 * than the script holds ends in InputEnded. Some tests use this to look at the screen while it
 * waits.
 */
#include "screen/shortcuts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_app.h"
#include "screen_rows.h"

namespace formulon::screen {
namespace {

using platform::Key;
using testing::HeadlessApp;
using testing::loadSheet;
namespace scan = platform::scan;

constexpr Key Enter = Key::plain(13);
constexpr Key Esc = Key::plain(27);
constexpr Key Up = Key::extended(scan::Up);
constexpr Key Down = Key::extended(scan::Down);
constexpr Key PgUp = Key::extended(scan::PgUp);
constexpr Key PgDn = Key::extended(scan::PgDn);
constexpr Key Home = Key::extended(scan::Home);
constexpr Key End = Key::extended(scan::End);
constexpr Key Right = Key::extended(scan::Right);
constexpr Key Left = Key::extended(scan::Left);
constexpr Key AltF1 = Key::extended(scan::AltF1);
constexpr Key F9 = Key::extended(scan::F9);
// The cast through uint8_t keeps codes above 127 intact: '\x84' may be negative as a char, but the
// key has to carry 0x84.
Key letter(char c) {
  return Key::plain(static_cast<std::uint8_t>(c));
}

// A sheet whose first line is a formula and whose other lines are shortcuts "<vNN:lNN", the
// last one labelled "zNN".
std::vector<Text> numberedShortcuts(int count) {
  std::vector<Text> lines = {"1+1"};
  for (int k = 0; k < count; ++k) {
    char line[32];
    // A count of 20 gives "<v00:l00" to "<v18:l18" and then "<v19:z19". The single z gives the
    // letter search a target that only the last entry matches.
    std::snprintf(line, sizeof line, "<v%02d:%c%02d", k, k + 1 == count ? 'z' : 'l', k);
    lines.emplace_back(line);
  }
  return lines;
}

Text pick(HeadlessApp& t, const std::vector<Key>& keys, int resultColumn = 62) {
  t.app.state.resultColumn = static_cast<std::int16_t>(resultColumn);
  for (Key key : keys) t.keys().append(key);
  // A starting text that no case expects, so a picker that leaves result alone is noticed.
  Text result = "unchanged";
  pickShortcut(t.app, result);
  // Leftover keys mean that the picker returned too early.
  EXPECT_TRUE(t.keys().exhausted());
  return result;
}

TEST(ShortcutLabel, SplitsInsertTextAndLabelAtTheMarker) {
  struct Case {
    Text line;
    Text insert;
    Text label;  // without the 15 blanks that follow every label
  };
  // The first colon or apostrophe is the marker, and later ones belong to the label. Without a
  // marker the insert text is the first 18 characters and the label is the whole text. Blanks at
  // the end are dropped from the insert text but kept in the label.
  const std::vector<Case> cases = {
      {"<sin(x)^2+cos(x)^2 'Pythagoras", "sin(x)^2+cos(x)^2", "Pythagoras"},
      {"<2*p*r:circle 'note", "2*p*r", "circle 'note"},
      {"<a'b:c", "a", "b:c"},
      {"<'only a label", "", "only a label"},
      {"<abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqr", "abcdefghijklmnopqrstuvwxyz"},
      {"<x+1   ", "x+1", "x+1   "},
      {"<", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    HeadlessApp t;
    // The shortcut goes to index 1 because the first line of the sheet is not offered.
    loadSheet(t.app, {"", c.line});
    // The return value is the index of the last entry, not a count: 0 means one shortcut.
    ASSERT_EQ(collectShortcuts(t.app), 0);
    // The call must come before the check of shortcutInsert, since shortcutLabel also stores the
    // insert text there.
    EXPECT_EQ(shortcutLabel(t.app, 0), c.label + Text(15, ' '));
    EXPECT_EQ(t.app.shortcuts.shortcutInsert, c.insert);
  }
}

TEST(CollectShortcuts, OffersShortcutLinesAfterTheFirstLineOnly) {
  HeadlessApp t;
  loadSheet(t.app, {"<first", "x", "<a", " <b", "<c"});
  EXPECT_EQ(collectShortcuts(t.app), 1);
  // Index 0 is passed over although it starts with "<", and so is " <b", where a blank comes
  // first.
  EXPECT_EQ(t.app.shortcuts.shortcutIndex, (std::vector<std::int16_t>{2, 4}));
}

TEST(PickShortcut, WithoutShortcutLinesBeepsAndOffersTheTemplate) {
  HeadlessApp t;
  loadSheet(t.app, {"<only on the first line", "2"});
  // No keys are queued, so the picker has to return without waiting for one.
  EXPECT_EQ(pick(t, {}), "<:No shortcuts found>");
  EXPECT_EQ(t.sounds(), std::vector<std::string>{"beep"});
}

struct KeysCase {
  const char* name;
  std::vector<Key> keys;
  Text result;
};

TEST(PickShortcut, KeysWithManyShortcuts) {
  // 20 entries, 17 rows in the full layout: entries 0..16 are shown at first.
  const std::vector<KeysCase> cases = {
      {"EnterTakesTheFirst", {Enter}, "v00"},
      {"EscCancels", {Down, Esc}, ""},
      {"Down", {Down, Down, Enter}, "v02"},
      {"UpAtTheTopStays", {Up, Up, Enter}, "v00"},
      {"UpAfterDown", {Down, Down, Up, Enter}, "v01"},
      {"DownScrollsAndStopsAtTheLast", std::vector<Key>(25, Down), "v19"},
      {"End", {End, Enter}, "v19"},
      {"EndThenUp", {End, Up, Enter}, "v18"},
      {"Home", {End, Home, Enter}, "v00"},
      {"PgDnMovesTheWindowOnePageLessOneRow", {PgDn, Enter}, "v16"},
      {"PgDnTwiceShowsTheEnd", {PgDn, PgDn, Enter}, "v19"},
      {"PgUpKeepsTheRow", {Down, PgDn, PgUp, Enter}, "v01"},
      {"PgUpPastTheTopGoesHome", {PgDn, PgDn, PgUp, Enter}, "v00"},
      {"PreviewDropsTheNextKey", {Right, Down, Enter}, "v00"},
      {"PreviewWithLeft", {Down, Left, Down, Down, Enter}, "v02"},
      {"AltF1ActsAsUp", {Down, Down, AltF1, Enter}, "v01"},
      {"OtherExtendedKeysDoNothing", {F9, Enter}, "v00"},
      {"LetterSearchTakesTheNextMatch", {letter('l'), Enter}, "v01"},
      {"LetterSearchWrapsToTheTop", {End, letter('l'), Enter}, "v00"},
      {"LetterSearchKeepsTheWindowFull", {letter('z'), PgUp, Enter}, "v00"},
  };
  for (const KeysCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessApp t;
    loadSheet(t.app, numberedShortcuts(20));
    std::vector<Key> keys = c.keys;
    // Only the case of 25 Downs is built without its Enter, and it is recognised by its length.
    // Another case with exactly 25 keys would get an extra Enter too.
    if (keys.size() == 25) keys.push_back(Enter);
    EXPECT_EQ(pick(t, keys), c.result);
  }
}

TEST(PickShortcut, NarrowLayoutShowsFourteenRows) {
  HeadlessApp t;
  loadSheet(t.app, numberedShortcuts(20));
  // Fourteen rows make a page step of 13, hence v13.
  EXPECT_EQ(pick(t, {PgDn, Enter}, 24), "v13");
}

TEST(PickShortcut, KeysWithOneShortcut) {
  // With a single entry the first and the last are the same, so each movement has to leave the
  // highlight where it is.
  const std::vector<KeysCase> cases = {
      {"Enter", {Enter}, "x^2"},
      {"End", {End, Enter}, "x^2"},
      {"PgDn", {PgDn, Enter}, "x^2"},
      {"Down", {Down, Down, Enter}, "x^2"},
      {"Up", {Up, Enter}, "x^2"},
      {"MatchingLetter", {letter('s'), Enter}, "x^2"},
      {"Esc", {Esc}, ""},
  };
  for (const KeysCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessApp t;
    loadSheet(t.app, {"3", "<x^2:square"});
    EXPECT_EQ(pick(t, c.keys), c.result);
  }
}

TEST(PickShortcut, LetterSearchTakesTheNextLabelInCyclicOrder) {
  // The last literal is split because a hex escape takes in every hex digit that follows: without
  // the break, the c of "cker" would become part of the code.
  const std::vector<Text> sheet = {"",
                                   "<1:Apple",
                                   "<2:banana",
                                   "<3:avocado",
                                   "<4: apricot",
                                   "<5:\x84pfel",
                                   "<6:\x8E"
                                   "cker"};
  // The search starts after the highlight and comes to the highlighted entry last. From Apple, a
  // finds avocado; a second a skips the label with the leading blank and the two accented ones and
  // wraps round to Apple. Key 0x84 also finds 0x8E, the capital of the same letter, but a plain a
  // finds neither.
  const std::vector<KeysCase> cases = {
      {"FirstMatchAfterTheHighlight", {letter('a'), Enter}, "3"},
      {"UpperCaseKeyFindsSmallLabel", {letter('B'), Enter}, "2"},
      {"WrapsAroundToTheHighlightedOne", {letter('a'), letter('a'), Enter}, "1"},
      {"ALabelAfterABlankIsNotFound", {Down, Down, letter('a'), Enter}, "1"},
      {"AccentedLettersAreConverted", {letter('\x84'), Enter}, "5"},
      {"AccentedSearchContinues", {letter('\x84'), letter('\x84'), Enter}, "6"},
      {"NoMatchChangesNothing", {Down, letter('z'), Enter}, "2"},
  };
  for (const KeysCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessApp t;
    loadSheet(t.app, sheet);
    EXPECT_EQ(pick(t, c.keys), c.result);
  }
}

// The picker stops where the key script runs out, so the screen shows it as it waits.
void pickUntilKeysRunOut(HeadlessApp& t, const std::vector<Key>& keys) {
  t.app.state.resultColumn = 62;
  for (Key key : keys) t.keys().append(key);
  // A recognisable print position, so that a test can check that the picker put it back before
  // waiting.
  t.screen().locate(7, 10);
  Text result;
  EXPECT_THROW(pickShortcut(t.app, result), platform::InputEnded);
}

TEST(PickShortcut, DrawsTheFramedListWithTheHighlight) {
  HeadlessApp t;
  loadSheet(t.app, {"", "<1:Alpha", "<2:a much longer label than fits", "<3:Gamma"});
  pickUntilKeysRunOut(t, {Down});
  using formulon::testing::attributeAt;
  using formulon::testing::colours;
  using formulon::testing::rowText;
  const Text bar(18, '\xC4');
  EXPECT_EQ(rowText(t.screen(), 0, 1, 61, 20), "\xDA" + bar + "\xBF");
  EXPECT_EQ(rowText(t.screen(), 0, 2, 61, 20), "\xB3 Alpha            \xB3");
  // The 18 columns inside the frame hold a blank and 17 characters of the label; the rest is cut
  // off.
  EXPECT_EQ(rowText(t.screen(), 0, 3, 61, 20), "\xB3 a much longer lab\xB3");
  EXPECT_EQ(rowText(t.screen(), 0, 4, 61, 20), "\xB3 Gamma            \xB3");
  EXPECT_EQ(rowText(t.screen(), 0, 5, 61, 20), "\xC0" + bar + "\xD9");
  EXPECT_EQ(attributeAt(t.screen(), 0, 1, 61), colours(14, 2));
  EXPECT_EQ(attributeAt(t.screen(), 0, 2, 62), colours(14, 2));
  EXPECT_EQ(attributeAt(t.screen(), 0, 3, 62), colours(14, 5));
  EXPECT_EQ(attributeAt(t.screen(), 0, 3, 79), colours(14, 5));
  // The insert text kept is that of the highlighted entry, not of the last one drawn.
  EXPECT_EQ(t.app.shortcuts.shortcutInsert, "2");
  EXPECT_EQ(t.screen().row(), 7);
  EXPECT_EQ(t.screen().column(), 10);
  EXPECT_TRUE(t.screen().cursorVisible());
}

TEST(PickShortcut, ABoxOffTheScreenIsNotDrawnAtThePrintPosition) {
  // A damaged working file's sheetWidth puts resultColumn anywhere; the parts of the picker that
  // fall outside the screen are skipped, and nothing is written where the cursor stood.
  for (const int resultColumn : {-98, 30004, 75}) {
    SCOPED_TRACE(resultColumn);
    HeadlessApp t;
    loadSheet(t.app, {"", "<1:one", "<2:two"});
    for (int row = 1; row <= 25; ++row) t.screen().putText(0, row, 1, Text(80, 'x'), 0x07);
    // Down only closes the first preview, so the script has the preview drawn twice before it runs
    // out.
    for (Key key : {Right, Down, Right}) t.keys().append(key);
    t.app.state.resultColumn = static_cast<std::int16_t>(resultColumn);
    t.screen().locate(7, 10);
    Text result;
    EXPECT_THROW(pickShortcut(t.app, result), platform::InputEnded);
    // Two entries and their frame take rows 1 to 4. Everything from row 5 down must keep its x,
    // including row 7, where the cursor stood.
    for (int row = 5; row <= 25; ++row) {
      EXPECT_EQ(formulon::testing::rowText(t.screen(), 0, row), std::string(80, 'x')) << row;
    }
    // At resultColumn 75 the frame starts in column 74, so columns 1 to 73 stay as they were.
    EXPECT_EQ(formulon::testing::rowText(t.screen(), 0, 2, 1, 73), std::string(73, 'x'));
  }
}

TEST(PickShortcut, PreviewShowsTheInsertTextOfTheHighlightedEntry) {
  HeadlessApp t;
  loadSheet(t.app, {"", "<1:one", "<sin(x)^2+cos(x)^2+tan(x):identity"});
  pickUntilKeysRunOut(t, {Down, Right});
  // The preview covers the label with the first 18 characters of the insert text; "tan(x)" no
  // longer fits.
  EXPECT_EQ(formulon::testing::rowText(t.screen(), 0, 3, 62, 18), "sin(x)^2+cos(x)^2+");
  EXPECT_EQ(formulon::testing::attributeAt(t.screen(), 0, 3, 62), formulon::testing::colours(0, 3));
}

TEST(PickShortcut, ServesF1WhileWaiting) {
  HeadlessApp t;
  loadSheet(t.app, numberedShortcuts(3));
  // The key that closes the help page is the picker's next key.
  EXPECT_EQ(pick(t, {Key::extended(scan::F1), Enter}), "v00");
  EXPECT_EQ(t.app.state.interrupted, 1);
}

TEST(DrawBox, DrawsASingleLineFrameOutsideTheRows) {
  HeadlessApp t;
  t.screen().setColour(14, 2);
  // Rows 2 and 3 are the inside, and the frame goes into rows 1 and 4. Columns 61 and 80, by
  // contrast, are the frame itself.
  drawBox(t.app, 2, 3, 61, 80);
  const auto row = [&](int r) {
    Text out;
    // Starts one column left of the frame, so the leading blank in each expected row shows that
    // nothing spills over there.
    for (int c = 60; c <= 80; ++c) out.push_back(static_cast<char>(t.screen().cell(0, r, c).ch));
    return out;
  };
  const Text run(18, '\xC4');
  EXPECT_EQ(row(1), " \xDA" + run + "\xBF");
  EXPECT_EQ(row(2), " \xB3" + Text(18, ' ') + "\xB3");
  EXPECT_EQ(row(3), " \xB3" + Text(18, ' ') + "\xB3");
  EXPECT_EQ(row(4), " \xC0" + run + "\xD9");
  EXPECT_EQ(row(5), Text(21, ' '));
  EXPECT_EQ(t.screen().cell(0, 4, 80).attr, platform::TextScreen::makeAttribute(14, 2));
}

}  // namespace
}  // namespace formulon::screen
