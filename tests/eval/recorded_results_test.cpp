// Random and hostile formulas over a sheet with loops, stores into lines, the show command, the
// running total and labels, each compared with the outcome recorded for it: the result, the
// registers, every line of the sheet, the sounds and the state the evaluation leaves. The
// recording fixes what the evaluator did when it read the text character by character; any
// change in how a text is read must leave every outcome as it was.
//
// The outcomes include the last bit of every value, so they belong to this platform's
// floating-point library (x86-64, glibc). FORMULON_RECORD_RESULTS=<file> writes the outcomes of
// the build under test to that file instead of comparing them.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "eval/eval_fixture.h"

namespace formulon::eval {
namespace {

using testing::EvalFixture;

// Lines 2 to 24 (indexes 1 to 23): loops on their own line, a loop that stores into another line,
// one that stores into a line it refers to, one whose show command rewrites its text before it
// restarts, loops reached at nesting depth, lines that call each other to the nesting limit,
// labels and a running total. Every loop counts a register towards a bound and stops when the
// register leaves -50..bound; each starts with "0+", so that a number a formula stores in front
// of it only changes that first term.
const std::vector<std::pair<int, const char*>> SheetLines = {
    {1, "ff+1"},
    {2, "u(f)+£2"},
    {3, "w2*x"},
    {4, "j1+y:lbl"},
    {5, "@*2:fn"},
    {6, "0+(z+1)>z0+£(7(z<20)(-50<z))"},
    {7, "0+A>£14+(A+1)>A0+£(8(A<6)(-50<A))"},
    {8, "0+(B+1)>B0+£(9(B<4)(-50<B)?h"},
    {9, "£7+£8"},
    {10, "0+C>£12+£12+(C+1)>C0+£(11(C<5)(-50<C))"},
    {11, " 2+@"},
    {12, "(x+1)>x 0"},
    {13, "3:far"},
    {14, "£16"},
    {15, "£15"},
    {16, "$lbl#+£(y;x)"},
    {17, "ΣΣ 2+@"},
    {18, "0+(D+1)>D0+$far+£(19(D<3)(-50<D))"},
    {19, "2:loop"},
    {20, "£13+$fn 3"},
    {21, "0+(E+1)>E0+£(22(E<30)(-50<E)) £7"},
    {22, "£24"},
    {23, "£10+1.5>£25"},
};

// Formulas written out: the help lines' examples, the edge cases of the syntax and texts that
// push every limit.
std::vector<std::string> writtenFormulas() {
  using testing::repeat;
  return {
      "",
      "2+3x",
      "2>x0+3>AA+2xA\\",
      "g12203,12",
      "hFf+o377+b 11 111 111",
      "sin30+pi2.5+arctan1+abs(-2)",
      "5!+3.5!+(2+3)!+200!",
      "2x^3+3sy^2-sq16^2+8/2^2+2(1+2)^2+s(30)^2",
      "1+3<2+2*3<7+2<3*4+(3<2)",
      "2*-3+2/-3+2/+3+2*(-3)+s-30",
      "3-3+1e-300*1e-300+10^150*10^150",
      "(2+3",
      "2*(3+4",
      "((2+3",
      "A=2+3 B=4",
      "x=2x^3+x",
      "(A=5)2",
      "1+2+3\\+(1+2)+3\\",
      "255?h",
      "2+3?",
      "-0.5?b",
      "1.36753333?g",
      "0.01?b",
      "1.9999999?g",
      "-.5?g",
      "rd+6rd",
      "r*",
      "#+£10",
      "£7+£8+£9",
      "£11+£11",
      "£9+£12",
      "£15",
      "£18+£19",
      "£22+£23+£24",
      "$far+$far;x)+$loop#+$#+$nothing",
      "$loop:",
      "2ƒ+3",
      "Σ2+3",
      "7ΣΣ2",
      "x>£12 5>£1500",
      "(x+1)>x0+£(-1(x<10))",
      "<2<3",
      "3=4",
      "2^3^2",
      repeat("(", 200) + "2",
      repeat(")", 200),
      repeat("s", 200) + "5",
      repeat("-", 300) + "1",
      repeat("2^", 100),
      repeat("A=", 100),
      repeat("==", 100),
      repeat(">", 100) + "5",
      repeat("(2+", 100),
      repeat("£", 90) + "3",
      repeat(";", 90) + "3",
      repeat("!", 50),
      std::string(400, '9'),
      "." + std::string(400, '9'),
      repeat("1 ", 300),
      repeat("Σ", 50) + "1",
  };
}

// Pieces the random formulas are made of: every character of the syntax, blanks, and the
// references, stores and long names that reach the loops of the sheet.
const std::vector<std::string> Pieces = {
    "0",  "1",  "2",  "3",   "5",    "7",    "9",      ".",      ",",   "+",   "-",   "*",    "/",
    "^",  "(",  ")",  "[",   "]",    "{",    "}",      "<",      "=",   ">",   ";",   ":",    "'",
    "\"", "$",  "#",  "!",   "?",    "\\",   "|",      "x",      "y",   "z",   "f",   "A",    "@",
    "B",  "v",  "m",  "p",   "q",    "r",    "d",      "s",      "c",   "t",   "a",   "k",    "l",
    "n",  "e",  "g",  "i",   "j",    "u",    "w",      "h",      "o",   "b",   "E",   " ",    " ",
    "£",  "ƒ",  "Σ",  "å",   "ë",    "£7",   "£8",     "£9",     "£11", "£16", "£22", ">£13", ">£",
    "?h", "?g", "?o", "sin", "sqr",  "arc",  "abs",    "int",    "log", "ln",  "exp", "pi",   "A=",
    "==", "rd", "r*", "$fn", "$lbl", "$far", "$loop:", "$loop#", "$#",
};

// The generator's raw output: the same formulas on every standard library.
std::vector<std::string> randomFormulas(int count) {
  std::mt19937 random(20240917);
  std::vector<std::string> formulas;
  for (int i = 0; i < count; ++i) {
    std::string formula;
    for (auto pieces = random() % 24; pieces > 0; --pieces)
      formula += testing::cp437(Pieces[random() % Pieces.size()]);
    formulas.push_back(formula);
  }
  return formulas;
}

// FNV-1a over everything an evaluation can leave behind.
class Digest {
 public:
  void add(std::string_view bytes) {
    for (char c : bytes) {
      hash_ ^= static_cast<unsigned char>(c);
      hash_ *= 0x100000001b3ULL;
    }
    add(static_cast<std::uint64_t>(bytes.size()));
  }
  void add(std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
      hash_ ^= (value >> (8 * i)) & 0xFF;
      hash_ *= 0x100000001b3ULL;
    }
  }
  void add(double value) { add(std::bit_cast<std::uint64_t>(value)); }
  void add(int value) { add(static_cast<std::uint64_t>(static_cast<std::int64_t>(value))); }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

struct Outcome {
  std::uint64_t digest;
  double result;
};

// Evaluates the formula as Enter on line 3 does, with the name extension mode given.
Outcome evaluateOver(const std::string& formula, int extMode) {
  EvalFixture f;
  App& app = f.app();
  for (const auto& [index, text] : SheetLines) app.sheet.line(index) = testing::cp437Text(text);
  app.state.lastLine = 30;
  app.state.currentLine = 2;
  app.state.extMode = static_cast<std::int16_t>(extMode);
  f.x = 3;
  f.y = -2;
  Text text = toText(formula);
  double result = 0;
  const Completion completion = evaluateFormula(app, text, result, f.x, f.y);
  Digest d;
  d.add(completion == Completion::LabelJump ? 1 : 0);
  d.add(result);
  d.add(text);
  d.add(f.x);
  d.add(f.y);
  d.add(app.registers.regZ);
  d.add(app.registers.regF);
  for (double v : app.registers.upperRegs) d.add(v);
  for (int i = 0; i < Sheet::Slots; ++i) {
    d.add(app.sheet.line(i));
    d.add(app.sheet.value(i));
  }
  d.add(app.state.lastLine);
  d.add(app.state.currentLine);
  d.add(app.state.interrupted);
  d.add(app.state.findText);
  d.add(app.references.nestingDepth);
  d.add(app.references.referenceCount);
  for (const std::string& sound : f.sounds()) d.add(sound);
  return {d.value(), result};
}

std::vector<std::string> allFormulas() {
  std::vector<std::string> formulas;
  for (const std::string& formula : writtenFormulas()) formulas.push_back(testing::cp437(formula));
  for (std::string& formula : randomFormulas(2500)) formulas.push_back(std::move(formula));
  return formulas;
}

std::string printable(const std::string& formula) {
  std::ostringstream out;
  for (char c : formula) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127) {
      out << c;
    } else {
      out << "\\x" << std::hex << static_cast<int>(byte) << std::dec;
    }
  }
  return out.str();
}

std::string hexDigest(std::uint64_t digest) {
  std::ostringstream out;
  out << std::hex << digest;
  return out.str();
}

TEST(RecordedResults, EveryFormulaLeavesWhatWasRecorded) {
  const std::vector<std::string> formulas = allFormulas();
  std::vector<std::string> digests;
  for (std::size_t i = 0; i < formulas.size(); ++i) {
    digests.push_back(hexDigest(evaluateOver(formulas[i], static_cast<int>(i % 3)).digest));
  }
  if (const char* path = std::getenv("FORMULON_RECORD_RESULTS")) {
    std::ofstream out(path);
    for (const std::string& digest : digests) out << digest << '\n';
    GTEST_SKIP() << "recorded " << digests.size() << " outcomes in " << path;
  }
  std::ifstream in(FORMULON_SOURCE_DIR "/tests/eval/recorded_results.txt");
  ASSERT_TRUE(in) << "no recorded outcomes";
  std::vector<std::string> recorded;
  for (std::string line; std::getline(in, line);) recorded.push_back(line);
  ASSERT_EQ(recorded.size(), digests.size());
  int differences = 0;
  for (std::size_t i = 0; i < digests.size() && differences < 10; ++i) {
    if (digests[i] == recorded[i]) continue;
    ++differences;
    ADD_FAILURE() << "formula " << i << " (" << printable(formulas[i]) << ", name extension "
                  << i % 3 << ") left another outcome";
  }
}

}  // namespace
}  // namespace formulon::eval
