#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "bignum/decimal.h"
#include "platform/text.h"

namespace formulon::bignum {

// What the big-number functions need from the program around them. bignum works on texts only;
// where a step needs a 64-bit start value, the F1 poll, the memory check or a progress display,
// it calls one of these. Core wires them to the evaluator and the screen; tests wire their own.
struct BigHooks {
  // The 64-bit value of a formula text such as "k1.25" or "x=2.5", evaluated with private x and
  // y cells so that the user's registers x and y stay untouched.
  std::function<double(const Text& formula)> floatOfText;
  // The 64-bit factorial of the formula evaluator, taken with the fraction flag set.
  std::function<double(double value)> floatFactorial;
  // A polling point for the F1 key: re-enables its event and serves a pending press.
  std::function<void()> pollF1;
  // The memory check of long calculations; returns the free text memory in bytes.
  std::function<double()> checkMemory;
  std::function<void()> beep;
  // Shows a progress text in the sheet line with this index, with the cursor at cursorColumn.
  std::function<void(int line, const Text& text, int cursorColumn)> showProgress;
};

// The cosine that the bisection of the trigonometric functions ends with, at a working
// precision: the halving steps depend only on that precision and on the 64-bit value of the
// angle's first 14 characters, so an angle that differs only further on ends the same way.
struct Bisection {
  int precision = 0;
  double target = 0;
  Decimal angle;
  Decimal cosine;
};

// Values kept between calls, for the whole run.
struct BigCaches {
  Text ln10Text;
  bool ln10Busy = false;
  Text factorialCache;
  std::int16_t factorialCacheN = 0;
  // The reduced angle whose cosine the trigonometric functions computed last, and that cosine;
  // and the complement whose cosine the tangent computed last as the sine of its angle.
  Decimal lastAngle;
  Decimal lastAngleCos;
  Decimal lastComplement;
  Decimal lastComplementCos;
  // The latest bisections, newest last: an arc's Newton steps need those of an angle and of its
  // complement over and over.
  std::vector<Bisection> bisections;
  // Pi to as many characters as asked for so far.
  Decimal pi;
  PowersOfTen tens;
};

struct BigContext {
  BigHooks hooks;
  BigCaches caches;
  // The program's interrupted flag (set by F1); null means never interrupted.
  std::int16_t* interrupted = nullptr;

  bool isInterrupted() const { return interrupted != nullptr && *interrupted != 0; }
  void clearInterrupted() {
    if (interrupted != nullptr) *interrupted = 0;
  }
};

}  // namespace formulon::bignum
