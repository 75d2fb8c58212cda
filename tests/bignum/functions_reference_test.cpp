// The trigonometric functions and arcs against the same steps written on texts (the reference),
// on random arguments of many shapes and lengths up to where the reference's answers are right:
// the answers must be the same texts.
#include <random>

#include "bignum/function_steps.h"

#include "function_fixture.h"
#include "reference_functions.h"

namespace formulon::bignum::testing {
namespace {

class FunctionsReferenceTest : public BigFunctionTest {
 protected:
  std::mt19937 random{31};
  formulon::testing::AngleTexts referenceCaches;

  int below(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

  Text digits(int count) {
    Text text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + below(10));
    return text;
  }

  // A number of about `length` characters: the head, then random digits or zeros.
  Text lengthened(Text head, int length) {
    if (head.find('.') == Text::npos) head += '.';
    int rest = std::max(0, length - static_cast<int>(head.size()));
    return head + (below(3) == 0 ? zeros(rest) : digits(rest));
  }

  Text randomAngle(int length) {
    static const char* const Heads[] = {
        "31",      "-31",     "0",       "1",       "45",      "89.9",  "90",  "90.0000001", "135",
        "179.99",  "180",     "-180.5",  "269.9",   "270",     "359.9", "360", "-360",       "400",
        "-725.25", "1000030", ".000001", "-.00001", "12345.6", "0.1",   "60"};
    const char* head = Heads[below(static_cast<int>(std::size(Heads)))];
    if (below(3) == 0)
      return lengthened(toText(std::to_string(below(721) - 360)) + "." + digits(3), length);
    return lengthened(head, length);
  }

  Text randomArcArgument(char kind, int length) {
    static const char* const Heads[] = {".5", "-.5",   ".1",     "-.99",     ".9999",
                                        "0",  ".0001", "-.7071", ".8660254", "-.0000001"};
    static const char* const TangentHeads[] = {"1", "-3", "89", "1000", "-.3", "57.29", "0"};
    if (kind == 't' && below(2) == 0) {
      return lengthened(TangentHeads[below(static_cast<int>(std::size(TangentHeads)))], length);
    }
    return lengthened(Heads[below(static_cast<int>(std::size(Heads)))], length);
  }

  void expectSameTrig(const Text& angle, char kind) {
    Text expected;
    formulon::testing::referenceBigTrig(context(), referenceCaches, angle, kind, expected, 0);
    ASSERT_EQ(trig(angle, kind), expected) << kind << " " << angle;
  }

  void expectSameArc(char kind, const Text& value) {
    Text expected;
    formulon::testing::referenceBigArc(context(), referenceCaches, kind, value, expected, 0);
    ASSERT_EQ(arc(kind, value), expected) << "a" << kind << " " << value;
  }
};

// The reference computes with pi to its 297 decimals: the sine, cosine and tangent of an angle
// of up to 293 characters need no more, the arcs (whose tangents work with seven more
// characters) up to 286.
constexpr int LongestAngle = 293;
constexpr int LongestArcArgument = 286;
constexpr int Lengths[] = {1, 5, 14, 20, 24, 30, 45, 60, 90, 120, 160, 200, 240, 270};

TEST_F(FunctionsReferenceTest, TrigonometryGivesTheReferenceTexts) {
  for (int length : Lengths) {
    for (int round = 0; round < 8; ++round) {
      Text angle = randomAngle(length);
      for (char kind : {'s', 'c', 'T'}) expectSameTrig(angle, kind);
    }
  }
  for (int round = 0; round < 8; ++round) {
    Text angle = firstChars(randomAngle(LongestAngle), LongestAngle);
    for (char kind : {'s', 'c', 'T'}) expectSameTrig(angle, kind);
  }
}

TEST_F(FunctionsReferenceTest, ArcsGiveTheReferenceTexts) {
  for (int length : Lengths) {
    for (char kind : {'s', 'c', 't'}) expectSameArc(kind, randomArcArgument(kind, length));
  }
  for (char kind : {'s', 'c', 't'}) {
    expectSameArc(kind,
                  firstChars(randomArcArgument(kind, LongestArcArgument), LongestArcArgument));
  }
}

}  // namespace
}  // namespace formulon::bignum::testing
