#!/usr/bin/env python3
"""Trigonometric functions and arcs in degrees with Python's decimal module, as an exact
reference for the big-number functions. Reads lines "function argument digits" (function one of
sin cos tan asin acos atan) and writes each value with that many significant digits and ten more,
one line each."""
import sys
from decimal import Decimal, getcontext, localcontext

GUARD = 30


def pi():
    """Machin's formula: pi = 16 atan(1/5) - 4 atan(1/239)."""
    return 16 * atan_series(Decimal(1) / 5) - 4 * atan_series(Decimal(1) / 239)


def atan_series(x):
    total, term, k, x2 = x, x, 1, x * x
    while True:
        term *= -x2
        k += 2
        step = term / k
        if total + step == total:
            return total
        total += step


def atan(x):
    """Halves the argument until the series converges fast: atan x = 2 atan(x / (1 + sqrt(1 + x^2)))."""
    halvings = 0
    while abs(x) > Decimal("0.01"):
        x = x / (1 + (1 + x * x).sqrt())
        halvings += 1
    return atan_series(x) * (2**halvings)


def sin_cos(r):
    """Taylor series of sin and cos of r radians, |r| <= pi."""
    sine, cosine = Decimal(0), Decimal(0)
    term, k = Decimal(1), 0
    while True:
        if k % 2 == 0:
            step = term if k % 4 == 0 else -term
            cosine += step
        else:
            step = term if k % 4 == 1 else -term
            sine += step
        k += 1
        term = term * r / k
        if abs(term) < Decimal(10) ** -(getcontext().prec + 5):
            return sine, cosine


def value(function, argument, p):
    x = Decimal(argument)
    if function in ("sin", "cos", "tan"):
        turns = (x / 360).to_integral_value(rounding="ROUND_FLOOR")
        r = (x - 360 * turns) * p / 180
        if r > p:
            r -= 2 * p
        sine, cosine = sin_cos(r)
        return {"sin": sine, "cos": cosine, "tan": sine / cosine if cosine else None}[function]
    if function == "atan":
        return atan(x) * 180 / p
    root = (1 - x * x).sqrt()
    if function == "asin":
        return (atan(x / root) if root else (1 if x > 0 else -1) * p / 2) * 180 / p
    if x == 0:
        return Decimal(90)
    arc = atan(root / x) * 180 / p
    return arc + 180 if x < 0 else arc


def main():
    for line in sys.stdin:
        if not line.strip():
            continue
        function, argument, digits = line.split()
        with localcontext() as context:
            context.prec = int(digits) + GUARD + len(argument.split(".")[0])
            result = value(function, argument, pi())
            print("none" if result is None else format(result, "." + digits + "f"))


if __name__ == "__main__":
    main()
