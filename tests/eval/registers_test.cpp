/*
 * Evaluates short formulas and checks what they leave behind in the registers and in their own
 * text. Two tables drive parameterized tests, one for stores and assignments and one for the show
 * command; single tests cover the resets, random numbers, the line number and a line that is
 * already full. Each test builds its own EvalFixture, so no register value passes from one case to
 * the next. Where a rewritten text is expected, the test hands evaluate a Text variable and reads
 * it again afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "eval/eval_fixture.h"
#include "eval/registers.h"

namespace formulon::eval {
namespace {

using testing::closeTo;
using testing::EvalFixture;

struct RegisterCase {
  // Becomes the end of the gtest name, so it takes only letters and digits and must be unique
  // within its table.
  const char* name;
  const char* formula;
  double value;
  std::vector<std::pair<int, double>> registers;  // register character and its value afterwards
};

void PrintTo(const RegisterCase& c, std::ostream* out) {
  *out << c.name;  // a formula's bytes would break the test listing
}

// The value register c holds, x and y being the fixture's.
double registerValue(EvalFixture& f, int c) {
  const Registers& registers = f.app().registers;
  // x and y are kept by the fixture, z and f in members of their own. Any other character, '@'
  // included, must be one that bankIndex maps to a slot of the bank.
  switch (c) {
    case 'x':
      return f.x;
    case 'y':
      return f.y;
    case 'z':
      return registers.regZ;
    case 'f':
      return registers.regF;
    default:
      return registers.upperRegs[static_cast<std::size_t>(bankIndex(c))];
  }
}

// Fixtures: x = 4, y = 30, the bank empty.
class RegisterEffect : public ::testing::TestWithParam<RegisterCase> {};

TEST_P(RegisterEffect, StoresAndAssignsAsWritten) {
  const RegisterCase& c = GetParam();
  EvalFixture f;
  f.x = 4;
  f.y = 30;
  const double value = f.evaluate(testing::cp437(c.formula));
  EXPECT_TRUE(closeTo(value, c.value)) << c.formula << " gave " << value;
  // Registers the case does not list are not compared, so a case has to name each one it is about.
  for (const auto& [name, expected] : c.registers) {
    const double actual = registerValue(f, name);
    EXPECT_TRUE(closeTo(actual, expected))
        << c.formula << ": register " << static_cast<char>(name) << " is " << actual;
  }
  // A formula that makes a sound fails here even if its values are right.
  EXPECT_TRUE(f.sounds().empty()) << c.formula;
}

// A store takes the signed term so far and leaves it in the sum: "3-5>A" puts -5 in A and gives
// -2, and "5>A3" puts 5 in A, then goes on to 15. With x = 4, "x=2x^3+x" reads the old x
// throughout: 2*64 + 4 = 132. With y = 30, the help line adds 4/3 * sin(30)^2 = 1/3 to 128.
INSTANTIATE_TEST_SUITE_P(
    Registers, RegisterEffect,
    ::testing::Values(
        RegisterCase{"StoreKeepsTheProductGoing", "5>A3", 15, {{'A', 5}}},
        RegisterCase{"StoreCarriesTheTermSign", "3-5>A", -2, {{'A', -5}}},
        RegisterCase{"StoreTakesTheRunningProduct", "1+2>A", 3, {{'A', 2}}},
        RegisterCase{"StoredZeroReadsAsEmpty", "0>A", EmptyValue, {{'A', EmptyValue}}},
        RegisterCase{"ChainOfStores", "x>A>B", 4, {{'A', 4}, {'B', 4}}},
        RegisterCase{"AssignmentDropsThePrefix", "2A=3", 3, {{'A', 3}}},
        RegisterCase{"AssignmentWithBlanks", "A = 3", 3, {{'A', 3}}},
        RegisterCase{"DoubleEqualsIsNoAssignment", "A==3", EmptyValue, {{'A', EmptyValue}}},
        RegisterCase{"TwoAssignments", "A=2+3 B=4", 4, {{'A', 5}, {'B', 4}}},
        RegisterCase{"AssignmentUsesTheOldValue", "x=2x^3+x", 132, {{'x', 132}}},
        RegisterCase{"HelpLineAssignment", "x=2x^3+x/3sy^2", 128 + 1.0 / 3, {{'x', 128 + 1.0 / 3}}},
        RegisterCase{"AssignmentClosedByItsBracket", "(A=5)2", 10, {{'A', 5}}},
        RegisterCase{"AssignedZeroReadsAsEmpty", "A=0", EmptyValue, {{'A', EmptyValue}}},
        RegisterCase{"NegativeAssignment", "B=-2", -2, {{'B', -2}}},
        RegisterCase{"LowerCaseRegisters", "z=7 f=8 y=9", 9, {{'z', 7}, {'f', 8}, {'y', 9}}},
        RegisterCase{"LettersWithDiacritics",
                     "å=1 ä=2 ö=3 ü=4 ë=5",
                     5,
                     {{glyph::RingA, 1},
                      {glyph::UmlautA, 2},
                      {glyph::UmlautO, 3},
                      {glyph::UmlautU, 4},
                      {glyph::UmlautE, 5}}},
        RegisterCase{"BlanksJoinTheDigitsOfANumber", "A=2 7", 27, {{'A', 27}}},
        RegisterCase{"RegisterAtHoldsTheResult", "2+5", 7, {{'@', 7}}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Registers, ResetClearsXYZFButNotTheBank) {
  EvalFixture f;
  f.x = 1;
  f.y = 2;
  f.app().registers.regZ = 3;
  f.app().registers.regF = 4;
  f.reg('A') = 5;
  f.evaluate(std::string("r"));
  EXPECT_EQ(f.x, EmptyValue);
  EXPECT_EQ(f.y, EmptyValue);
  EXPECT_EQ(f.app().registers.regZ, EmptyValue);
  EXPECT_EQ(f.app().registers.regF, EmptyValue);
  EXPECT_EQ(f.reg('A'), 5);
}

TEST(Registers, ResetAllClearsTheBankUpToUButNotE) {
  EvalFixture f;
  auto& bank = f.app().registers.upperRegs;
  // 7 differs from both EmptyValue and the result 2, so each slot shows whether it was cleared,
  // left alone or given the result.
  for (double& r : bank) r = 7;
  f.x = 1;
  const double value = f.evaluate(std::string("r*2"));
  EXPECT_EQ(value, 2);  // the "*" is the skipped multiplication sign
  EXPECT_EQ(f.x, EmptyValue);
  for (int i = 1; i <= 30; ++i) EXPECT_EQ(bank[static_cast<std::size_t>(i)], EmptyValue) << i;
  EXPECT_EQ(bank[31], 7);  // ë
  EXPECT_EQ(bank[0], 2);   // @ receives the result after the reset
}

TEST(Registers, RandomNumbersDifferAndScale) {
  EvalFixture f;
  // Copied before the first evaluation, so both generators start in the same state and stay in
  // step only if each rd takes exactly one draw.
  std::mt19937_64 copy = f.app().random;
  const double first = f.evaluate(std::string("rd"));
  const double second = f.evaluate(std::string("6rd"));
  EXPECT_GE(first, 0);
  EXPECT_LT(first, 1);
  // The shift keeps the top 53 bits, as many as a double holds exactly; scaling by 2^-53 then
  // gives a value from 0 to just below 1.
  EXPECT_EQ(first, static_cast<double>(copy() >> 11) * 0x1.0p-53);
  EXPECT_EQ(second, 6 * (static_cast<double>(copy() >> 11) * 0x1.0p-53));
  EXPECT_NE(first * 6, second);
}

TEST(Registers, LineNumberOfTheCursorLine) {
  EvalFixture f;
  // The state counts lines from 0, the formula's # from 1: index 6 reads as 7.
  f.app().state.currentLine = 6;
  EXPECT_EQ(f.evaluate(std::string("#")), 7);
  EXPECT_EQ(f.evaluate(std::string("2#")), 14);
}

TEST(Registers, ShowThatWouldOverfillTheLineLeavesItAsItIs) {
  EvalFixture f;
  // The blanks and the five characters of "255?h" fill the line exactly, leaving no room for the
  // shown value. The result must still be 255.
  Text text = Text(LineCapacity - 5, ' ') + "255?h";
  const Text before = text;
  EXPECT_EQ(f.evaluate(text), 255);
  EXPECT_EQ(text, before);
}

struct ShowCase {
  const char* name;
  const char* formula;
  const char* rewritten;
  double value;
};

void PrintTo(const ShowCase& c, std::ostream* out) {
  *out << c.name;  // a formula's bytes would break the test listing
}

class ShowCommand : public ::testing::TestWithParam<ShowCase> {};

TEST_P(ShowCommand, RewritesTheLineWithTheValue) {
  const ShowCase& c = GetParam();
  EvalFixture f;
  // Taken over without conversion, so the table's formulas stay ASCII; only the rewritten text,
  // which may hold a degree sign, goes through cp437Text.
  Text text = c.formula;
  const double value = f.evaluate(text);
  EXPECT_EQ(text, testing::cp437Text(c.rewritten));
  EXPECT_TRUE(closeTo(value, c.value)) << value;
  // The written part is a comment: evaluating the new text again changes nothing.
  Text again = text;
  EXPECT_TRUE(closeTo(f.evaluate(again), c.value));
  EXPECT_EQ(again, text);
}

// After "'= " comes one place for the sign, a blank or a minus, then the digits without a leading
// zero in bases 2, 8 and 16. In sexagesimal form the seconds are rounded last and not carried:
// 1.99999999 leaves 59.999964 seconds, shown as 60.0000, while 1.9999999 leaves 59.99964, shown as
// 59.9996.
INSTANTIATE_TEST_SUITE_P(
    Show, ShowCommand,
    ::testing::Values(
        ShowCase{"Hex", "255?h", "255?h'=  FF", 255},
        ShowCase{"DecimalWhenNothingFollows", "2+3?", "2+3?d'=  5", 5},
        ShowCase{"DecimalForAnyOtherLetter", "2?x", "2?d'=  2", 2},
        ShowCase{"RestOfTheLineIsGone", "255?h+1 old", "255?h'=  FF", 255},
        ShowCase{"NegativeBinaryFraction", "-0.5?b", "-0.5?b'= -.1", -0.5},
        ShowCase{"HexFractionWithoutLeadingZero", ".5?h", ".5?h'=  .8", 0.5},
        ShowCase{"Octal", "256?o", "256?o'=  400", 256},
        ShowCase{"BinaryWithFraction", "12.75?b", "12.75?b'=  1100.11", 12.75},
        ShowCase{"BelowTheSmallestDigitOnlyTheSign", ".01?b", ".01?b'=  ", 0.01},
        // The fraction below 1e-13 still gives its first digit before the stop.
        ShowCase{"TinyFractionGivesOneDigit", "1.0000000000000009?h", "1.0000000000000009?h'=  1.0",
                 1.0000000000000009},
        ShowCase{"EmptyValueOnlyTheSign", "?h", "?h'=  ", 0},
        ShowCase{"Sexagesimal", "1.36753333?g", "1.36753333?g'=  1°22'03.1200\"", 1.36753333},
        ShowCase{"SexagesimalSecondsNotCarried", "1.99999999?g", "1.99999999?g'=  1°59'60.0000\"",
                 1.99999999},
        ShowCase{"SexagesimalRoundsSecondsDown", "1.9999999?g", "1.9999999?g'=  1°59'59.9996\"",
                 1.9999999},
        ShowCase{"SexagesimalNegativeBelowOneDegree", "-0.5?g", "-0.5?g'= -0°30'00.0000\"", -0.5},
        ShowCase{"SexagesimalNegative", "-2.25?g", "-2.25?g'= -2°15'00.0000\"", -2.25},
        ShowCase{"DecimalInExponentForm", "1/0?d", "1/0?d'=  1E+099", 1e99}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace formulon::eval
