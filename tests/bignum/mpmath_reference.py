#!/usr/bin/env python3
"""The big-number functions computed with mpmath, an exact reference that shares no code with
MPFR. Reads lines "function argument digits shift" (function one of sin cos tan asin acos atan in
degrees, ln, exp) and writes each value divided by 10^shift in positional notation, with that many
significant digits and thirty more, one line each."""
import sys

import mpmath
from mpmath import mp, mpf

FUNCTIONS = {
    "sin": lambda x: mp.sin(x * mp.pi / 180),
    "cos": lambda x: mp.cos(x * mp.pi / 180),
    "tan": lambda x: mp.tan(x * mp.pi / 180),
    "asin": lambda x: mp.asin(x) * 180 / mp.pi,
    "acos": lambda x: mp.acos(x) * 180 / mp.pi,
    "atan": lambda x: mp.atan(x) * 180 / mp.pi,
    "ln": mp.log,
    "exp": mp.exp,
}


def main():
    for line in sys.stdin:
        name, argument, digits, shift = line.split()
        digits, shift = int(digits), int(shift)
        # Twice the digits and the argument's own length: the cases near a cut lie within about
        # the square of a unit of it.
        mp.dps = 2 * digits + len(argument) + 100
        value = FUNCTIONS[name](mpf(argument)) / mpf(10) ** shift
        print(mpmath.nstr(value, digits + 30, min_fixed=-mp.inf, max_fixed=mp.inf,
                          strip_zeros=False))


if __name__ == "__main__":
    main()
