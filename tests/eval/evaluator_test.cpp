/*
 * Formulas are evaluated one at a time and judged by their value, their sounds and what is left in
 * @. Each table row is a ValueCase, and the four instantiated suites feed their rows through one
 * shared body, which builds a new EvalFixture per row, so no register or sound carries from one
 * case to the next. Two plain tests follow for what the table cannot express: the text that the
 * show command writes back into the line, and results that must match to the last bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "eval/eval_fixture.h"
#include "eval/syntax.h"

namespace formulon::eval {
namespace {

using testing::closeTo;
using testing::EvalFixture;
using testing::Sounds;

const Sounds None = {};
const Sounds Beep = {"beep"};
// Heard in these tables when an argument lies outside a function's domain, as in q-9, as2 or n-1;
// a clamped exponent or an unknown character gives Beep instead.
const Sounds Warning = {"play L16N35"};

// The members with defaults come last, so a row may stop after the expected value. A row that sets
// extMode has to spell out its sounds as well, hence the None before the 1 or 2.
struct ValueCase {
  // Becomes the last part of the test's name, so it must be unique within its suite and hold
  // nothing but letters, digits and underscores.
  const char* name;
  const char* formula;
  // A true 0 and the floor EmptyValue are different expectations here: the tolerance is relative,
  // so neither passes for the other. Empty text gives 0, while 3-3 gives EmptyValue.
  double expected;
  // The whole list is compared, order and count included, so a row that leaves it out also asserts
  // silence.
  Sounds sounds = None;
  // Both 1 and 2 read the long names, but they differ on "pi2.5": 1 passes over the i and gives Pi
  // * 2.5, while 2 still takes it as the integer part and gives Pi * 2.
  int extMode = 0;
};

void PrintTo(const ValueCase& c, std::ostream* out) {
  *out << c.name;  // a formula's bytes would break the test listing
}

// Fixtures of every case: x = 4, y = 30, z = 2, V = 2, M = 2, A = 3, all other registers empty.
class FormulaValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(FormulaValue, EvaluatesToItsValueWithItsSounds) {
  const ValueCase& c = GetParam();
  EvalFixture f;
  f.x = 4;
  // Chosen so that the sine of y is one half: "3sy^2" is 3 * 0.5^2 = 0.75.
  f.y = 30;
  f.app().registers.regZ = 2;
  f.reg('V') = 2;
  f.reg('M') = 2;
  f.reg('A') = 3;
  f.app().state.extMode = static_cast<std::int16_t>(c.extMode);
  // The converted text is a temporary, so anything the evaluator writes into the line is lost
  // here; a test of that must keep its own Text.
  const double value = f.evaluate(std::string(c.formula));
  EXPECT_TRUE(closeTo(value, c.expected)) << c.formula << " gave " << value;
  EXPECT_EQ(f.sounds(), c.sounds) << c.formula;
  // The fixture fills @ with EmptyValue, so even a result of 0 shows that the evaluation stored
  // it.
  EXPECT_EQ(f.app().registers.upperRegs[0], value) << "@ holds the result";
}

std::string caseName(const ::testing::TestParamInfo<ValueCase>& info) {
  return info.param.name;
}

// Taken from the same constant as Deg, so the expected values for p and for angles agree with each
// other.
const double Pi = 180 * DegToRad;
const double Deg = DegToRad;

// Operands side by side multiply, which explains many of these values. HelpLineMean stores 2 in x
// and 3 in A on the way: 2*0 + 3*3 + 2*2*3 = 21, over three terms, is 7. With long names off,
// "sin30" is the sine of the integer part of ln 30, that is of 3 degrees. A single "=" swallows
// the character after it, so "3=43" compares 3 with 3 and gives -1, the value of true.
INSTANTIATE_TEST_SUITE_P(
    Syntax, FormulaValue,
    ::testing::Values(
        ValueCase{"HelpLineMean", "2>x0+3>AA+2xA\\", 7},
        ValueCase{"HelpLineSexagesimal", "g12203,12", 1 + 22.0 / 60 + 3.12 / 3600},
        ValueCase{"HelpLineHex", "hFf", 255}, ValueCase{"HelpLineOctal", "o377", 255},
        ValueCase{"HelpLineBinaryWithBlanks", "b 11 111 111", 255},
        ValueCase{"LongNameSine", "sin30", 0.5, None, 1},
        ValueCase{"LongNamesOffSinIsThreeFunctions", "sin30", std::sin(3 * Deg)},
        ValueCase{"LongNameSquareRootAndLogs", "sqr16+log100+ln1", 6, None, 1},
        ValueCase{"LongNameArcAbsIntExp", "arctan1+abs(-2)+int2.5+exp0", 45 + 2 + 2 + 1, None, 1},
        ValueCase{"LongNameCosTan", "cos0+tan45", 2, None, 2},
        ValueCase{"PiWithoutExtensionTakesIntegerPart", "pi2.5", Pi * 2},
        ValueCase{"PiWithExtensionOneSkipsItsI", "pi2.5", Pi * 2.5, None, 1},
        ValueCase{"PiWithExtensionTwoKeepsItsI", "pi2.5", Pi * 2, None, 2},
        ValueCase{"CommaIsThePoint", "1,5", 1.5}, ValueCase{"LaterPointsSkipped", "1.2.3", 1.23},
        ValueCase{"LeadingPoint", ".5+,25", 0.75}, ValueCase{"HexLettersAreDigits", "h1e", 30},
        ValueCase{"HexFraction", "h.8", 0.5}, ValueCase{"DigitsNotCheckedAgainstBase", "b2", 2},
        ValueCase{"PrefixWithoutDigitIsZero", "3b", EmptyValue},
        ValueCase{"BaseReturnsToTenAfterNumber", "h10+10", 26},
        ValueCase{"BlanksInsideHexNumber", "h10 10", 4112},
        ValueCase{"UpperCaseLettersEndBinary", "b1A", 3}, ValueCase{"SmallVIsRegisterV", "3v", 6},
        ValueCase{"CapitalVIsRegisterV", "3V", 6}, ValueCase{"SmallMIsRegisterM", "3m", 6},
        ValueCase{"StarSkippedSoMinusSubtracts", "2*-3", -1},
        ValueCase{"BracketedNegativeFactor", "2*(-3)", -6}, ValueCase{"EmptyText", "", 0},
        ValueCase{"OnlyAComment", "'2+3", 0}, ValueCase{"ColonEndsFormula", "2+3:label 7", 5},
        ValueCase{"ApostropheEndsFormula", "4'5", 4}, ValueCase{"DoubleEqualsCompares", "A==3", -1},
        ValueCase{"EqualsSkipsTheNextCharacter", "3=45", EmptyValue},
        ValueCase{"EqualsSkipsTheNextCharacterEqual", "3=43", -1},
        ValueCase{"LessThanInColumnOneSkipped", "<5", 5},
        ValueCase{"LessThanElsewhereCompares", "2<5", -1},
        ValueCase{"UnknownCharacterBeepsAndIsSkipped", "2~3", 6, Beep},
        ValueCase{"LiteralFactorial", "5!", 120}, ValueCase{"ZeroFactorial", "0!", 1},
        ValueCase{"FactorialInsideNumberWithBlank", "3 !2", 12}),
    caseName);

// A power or a division applies to what has been worked out just before it: "8/2^2" is (8/2)^2 =
// 16, and "x/2y" is 4/2*30 = 60. Very large and very small values are built from several factors
// because an exponent is held within -231..231 in natural logarithms: 10^100 needs about 230.3 and
// just fits, whereas 10^300 is clamped and beeps. Division by zero divides by the floor, so "2/0"
// gives 2e99.
INSTANTIATE_TEST_SUITE_P(
    Evaluation, FormulaValue,
    ::testing::Values(
        ValueCase{"ProductBindsTighterThanSum", "2+3x", 14}, ValueCase{"Difference", "2-3", -1},
        ValueCase{"MinusBeforePower", "-3^2", -9}, ValueCase{"NegativeExponent", "2^-1", 0.5},
        ValueCase{"PlusSignOfExponent", "2^+3", 8},
        ValueCase{"PowerTakesTheSingleOperandBefore", "2x^3", 128},
        ValueCase{"InnermostFunctionBeforePower", "3sy^2", 0.75},
        ValueCase{"OuterFunctionAfterPower", "sq16^2", std::sin(16 * Deg)},
        ValueCase{"DivisionThenPower", "8/2^2", 16},
        ValueCase{"DivisionTakesTheNextOperandOnly", "x/2y", 60},
        ValueCase{"DivisionLeftToRight", "x/y/z", 4.0 / 30 / 2},
        ValueCase{"BracketPower", "(2+3)^2", 25}, ValueCase{"FactorBracketPower", "2(1+2)^2", 18},
        ValueCase{"FunctionOfBracketPower", "s(30)^2", 0.25},
        ValueCase{"ComparisonInsideProduct", "1+3<2", 1},
        ValueCase{"ComparisonTakesTheWholeProduct", "2*3<7", -1},
        ValueCase{"ComparisonResultReplacesProduct", "2<3*4", -4},
        ValueCase{"FalseComparisonIsHeldAsEmpty", "(3<2)", EmptyValue},
        ValueCase{"MinusReplacesDivision", "2/-3", -1},
        ValueCase{"PlusReplacesDivision", "2/+3", 5}, ValueCase{"NegativeArgument", "s-30", -0.5},
        ValueCase{"DoubleMinusCancelsInArgument", "s--30", 0.5},
        ValueCase{"NegatedComparison", "2==-2", EmptyValue},
        ValueCase{"ZeroSumHeldAsPositiveFloor", "3-3", EmptyValue},
        ValueCase{"TinyProductKeepsItsSign", "s-30*10^-60*10^-60", -EmptyValue},
        ValueCase{"HugeProductHeldAtCeiling", "10^100*10^100*10", ValueCeiling},
        ValueCase{"HugeNegativeProductHeldAtCeiling", "s-90*10^100*10^100*10", -ValueCeiling},
        ValueCase{"DivisionByZeroUsesFloor", "2/0", 2e99},
        ValueCase{"DivisionByZeroThenCeiling", "10^100*10^50/0", ValueCeiling},
        ValueCase{"DivisionByTinyKeepsSign", "1/(s-30*10^-60*10^-60)", -1e99},
        ValueCase{"UnclosedBracketNoBeep", "(2+3", 5},
        ValueCase{"UnclosedBracketAfterFactor", "2*(3+4", 2},
        ValueCase{"TwoLevelsLeftOpenBeep", "((2+3", 5, Beep},
        ValueCase{"ClosingWithoutOpening", "2)3", 6},
        ValueCase{"BracketWithNoValueClosesNothing", "a)", 0, Beep},
        ValueCase{"OperandAfterBracketWithNoValue", "a)5", 5, Beep},
        ValueCase{"PowerAfterBracketWithNoValue", "q)4^2", 16, Beep},
        ValueCase{"AnyClosingClosesAnyOpening", "[2+1}{1+1)", 6},
        ValueCase{"PowerChainLeftToRight", "2^3^2", 64},
        ValueCase{"PowerOfFunctionThenPower", "q16^2^2", 256},
        ValueCase{"NegativeBaseOddPower", "(-2)^3", -8},
        ValueCase{"NegativeBaseEvenPower", "(-2)^2", 4},
        ValueCase{"NegativeBaseFractionalPowerBeeps", "(-8)^(1/3)", -2, Beep},
        ValueCase{"ZeroBase", "0^2", EmptyValue},
        ValueCase{"ExponentClampedInPower", "10^300", std::exp(231.0), Beep}),
    caseName);

// These rows see the result of the formula, not the contents of the register stored into. A store
// lets the product go on, so "5>A3" is 5*3, but an assignment discards what stood before it, so
// "2A=3" is 3. The mean divides the sum so far by the terms so far: "2+4\+1" is 6/2 + 1 = 4.
INSTANTIATE_TEST_SUITE_P(Registers, FormulaValue,
                         ::testing::Values(ValueCase{"StoreThenProductGoesOn", "5>A3", 15},
                                           ValueCase{"StoreWithTermSign", "3-5>A", -2},
                                           ValueCase{"AssignmentDropsWhatCameBefore", "2A=3", 3},
                                           ValueCase{"AssignmentsInARow", "A=2+3 B=4", 4},
                                           ValueCase{"AssignmentInBracket", "(A=5)2", 10},
                                           ValueCase{"StoreIntoNoRegister", "5>p2", 10},
                                           ValueCase{"StoreIntoLineNumberCharacter", "5>#", 5},
                                           ValueCase{"StoreIntoRandom", "5>rd", 5},
                                           ValueCase{"MeanOverAllTerms", "1+2+3\\", 2},
                                           ValueCase{"MeanCountsAcrossBrackets", "(1+2)+3\\", 2},
                                           ValueCase{"MeanThenMoreTerms", "2+4\\+1", 4},
                                           ValueCase{"Pi", "p", Pi},
                                           ValueCase{"EmptyRegisterReadsFloor", "B", EmptyValue},
                                           ValueCase{"StoreAtOperandDropped", "2;5", 2}),
                         caseName);

// Angles are in degrees. In the tiny-negative arc cosine case, each of the seventeen sines shrinks
// its small argument by about pi/180, leaving a negative number very close to zero whose arc
// cosine must still come out as 90; the beep belongs to the clamped exponent -300. Out-of-domain
// arguments still give a value: "q-9" takes the root of 9, and "as2" falls to the floor.
INSTANTIATE_TEST_SUITE_P(
    Functions, FormulaValue,
    ::testing::Values(
        ValueCase{"Sine", "s30", 0.5}, ValueCase{"Cosine", "c60", std::cos(60 * Deg)},
        ValueCase{"Tangent", "t45", std::tan(45 * Deg)}, ValueCase{"ArcSineOfOne", "as1", 90},
        ValueCase{"ArcCosineOfMinusOne", "ac-1", 180}, ValueCase{"ArcCosineOfZero", "ac0", 90},
        ValueCase{"ArcCosineOfTinyNegativeStaysInRange",
                  "ac"
                  "sssss"
                  "sssss"
                  "sssss"
                  "ss"
                  "-e-300",
                  90, Beep},
        ValueCase{"ArcCosineOfNegativeHalf", "ac-.5", 120}, ValueCase{"ArcTangent", "at1", 45},
        ValueCase{"ArcSineOutsideDomain", "as2", EmptyValue, Warning},
        ValueCase{"ArcCosineOutsideDomain", "ac-2", EmptyValue, Warning},
        ValueCase{"ArcPrefixAloneDoesNothing", "a5", 5},
        ValueCase{"SquareRootOfNegative", "q-9", 3, Warning},
        ValueCase{"LnOfMinusOne", "n-1", EmptyValue, Warning}, ValueCase{"CommonLog", "l1000", 3},
        ValueCase{"LogOfZeroHasNoEffect", "2l0", EmptyValue},
        ValueCase{"CubeRootSigned", "k-27", -3}, ValueCase{"CubeRootOfZero", "k0", EmptyValue},
        ValueCase{"ExponentClamped", "e300", std::exp(231.0), Beep},
        ValueCase{"ExponentClampedBelow", "e-300", EmptyValue, Beep},
        ValueCase{"IntegerPartFloors", "i-2.5", -3}, ValueCase{"AbsoluteValue", "|-5", 5},
        ValueCase{"SexagesimalNegative", "g-12203,12", -(1 + 22.0 / 60 + 3.12 / 3600)},
        ValueCase{"NestedPrefixesInsideOut", "qq16", 2},
        ValueCase{"FunctionOfRegister", "sy", 0.5}),
    caseName);

// Closing a bracket that was never opened leaves nothing on the value stack to close: a beep, and
// the show command and @ see the 0 that the level started with, not the floor.
TEST(ClosingBracket, NeverOpenedLeavesZeroInTheLineAndInAt) {
  EvalFixture f;
  // Kept as a named variable because the show command appends its answer to it.
  Text text = "a)?";
  EXPECT_EQ(f.evaluate(text), 0);
  // The bare "?" gains a d for decimal output, and the second blank after "=" is the place of the
  // sign.
  EXPECT_EQ(text, "a)?d'=  0");
  EXPECT_EQ(f.app().registers.upperRegs[0], 0);
  EXPECT_EQ(f.sounds(), Beep);
}

// Values on and next to the bounds, as an operand of its own and as a product with 1: a value
// below the floor is held at the floor with its sign, one at or above the ceiling just below it.
TEST(Bounds, ValuesNextToTheBoundsAreHeldExactly) {
  // The neighbouring doubles on either side of the floor: the first must be raised to it, the
  // second must pass unchanged.
  const double belowFloor = std::nextafter(EmptyValue, 0.0);
  const double aboveFloor = std::nextafter(EmptyValue, 1.0);
  // The bound itself is already too large; the greatest value kept is ValueCeiling, just under it.
  const double ceiling = 1e200;
  const struct {
    double x;
    double held;
  } cases[] = {
      {EmptyValue, EmptyValue},     {-EmptyValue, -EmptyValue}, {belowFloor, EmptyValue},
      {-belowFloor, -EmptyValue},   {aboveFloor, aboveFloor},   {0.0, EmptyValue},
      {ValueCeiling, ValueCeiling}, {ceiling, ValueCeiling},    {-ceiling, -ValueCeiling},
      {1e300, ValueCeiling},        {-1e300, -ValueCeiling},    {1.0, 1.0},
  };
  for (const auto& c : cases) {
    // Multiplying by 1 is exact, so both routes share one expected value, and a bound applied on
    // one route alone would show.
    for (const char* formula : {"x", "1x"}) {
      EvalFixture f;
      f.x = c.x;
      // Exact equality is needed: closeTo allows a relative error of 1e-13, far wider than the gap
      // between neighbouring doubles, and would accept a value that was never held.
      EXPECT_EQ(f.evaluate(std::string(formula)), c.held) << formula << " with x = " << c.x;
    }
  }
}

}  // namespace
}  // namespace formulon::eval
