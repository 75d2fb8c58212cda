#!/usr/bin/env python3
"""mpmath on the computations of bench_bignum_functions: the argument read from its text and the
answer written as text, as the big-number functions do, each call timed with mpmath's constant
caches (pi, e, ln 2, ln 10, ...) emptied first, as a first call in a fresh process finds them.
Prints one line per computation: the benchmark's name and milliseconds per call."""
import sys
import time

import mpmath
import mpmath.libmp.libelefun as elefun
from mpmath import mp, mpf


def constant_caches():
    """The memoised constant functions behind mpmath's constants."""
    found = []
    for name in dir(elefun):
        closure = getattr(getattr(elefun, name), "__closure__", None) or ()
        for cell in closure:
            content = cell.cell_contents
            if callable(content) and hasattr(content, "memo_prec"):
                found.append(content)
    return found


CACHES = constant_caches()


def empty_caches():
    for cache in CACHES:
        cache.memo_prec = -1
        cache.memo_val = None


def written(number, length):
    """The number written to length characters by appending zeros."""
    if "." not in number:
        number += "."
    return number + "0" * (length - len(number))


CASES = [
    ("BM_Ln2", "2", lambda x: mpmath.log(x)),
    ("BM_Exp1", "1", lambda x: mpmath.exp(x)),
    ("BM_Sin31", "31", lambda x: mpmath.sin(x * mpmath.pi / 180)),
    ("BM_Cos31", "31", lambda x: mpmath.cos(x * mpmath.pi / 180)),
    ("BM_Tan31", "31", lambda x: mpmath.tan(x * mpmath.pi / 180)),
    ("BM_ArcSin", ".3", lambda x: mpmath.asin(x) * 180 / mpmath.pi),
    ("BM_ArcCos", ".3", lambda x: mpmath.acos(x) * 180 / mpmath.pi),
    ("BM_ArcTan", "2", lambda x: mpmath.atan(x) * 180 / mpmath.pi),
]


def best_ms(function, text):
    """The best mean of five rounds, each of as many calls as take about a tenth of a second."""

    def call():
        empty_caches()
        return str(function(mpf(text)))

    start = time.perf_counter()
    call()
    calls = max(1, int(0.1 / (time.perf_counter() - start)))
    best = float("inf")
    for _ in range(5):
        start = time.perf_counter()
        for _ in range(calls):
            call()
        best = min(best, (time.perf_counter() - start) / calls)
    return best * 1000


def main():
    for request in sys.argv[1:]:
        name, length = request.split("/")
        for case, number, function in CASES:
            if case == name:
                mp.dps = int(length)
                print(f"{request} {best_ms(function, written(number, int(length))):.4f}")


if __name__ == "__main__":
    main()
