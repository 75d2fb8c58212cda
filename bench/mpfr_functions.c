/* The big-number functions' computations written directly with MPFR, the peer of
   bench_bignum_functions: the argument read from its text, the function at the precision of the
   answer's digits (angles in degrees through pi / 180), the answer written as text, and MPFR's
   constant caches emptied before every call, as a first call in a fresh process finds them.
   Usage: mpfr_functions NAME/LENGTH ...  (NAME one of the benchmarks: BM_Sin31, BM_ArcSin, ...)
   Prints one line per request: the request and the milliseconds per call, the best mean of five
   rounds of about a tenth of a second each. */
#include <mpfr.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum kind { LN, EXP, SIN, COS, TAN, ASIN, ACOS, ATAN };

static const struct {
  const char *name;
  const char *number;
  enum kind kind;
} cases[] = {{"BM_Ln2", "2", LN},        {"BM_Exp1", "1", EXP},       {"BM_Sin31", "31", SIN},
             {"BM_Cos31", "31", COS},    {"BM_Tan31", "31", TAN},     {"BM_ArcSin", ".3", ASIN},
             {"BM_ArcCos", ".3", ACOS},  {"BM_ArcTan", "2", ATAN}};

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* The number written to length characters by appending zeros. */
static char *written(const char *number, long length) {
  char *text = malloc((size_t)length + 2);
  strcpy(text, number);
  if (!strchr(text, '.')) strcat(text, ".");
  long size = (long)strlen(text);
  memset(text + size, '0', (size_t)(length - size));
  text[length] = '\0';
  return text;
}

static void call(enum kind kind, const char *text, long digits) {
  mpfr_prec_t bits = (mpfr_prec_t)(digits * 3.3219280948873623) + 1;
  mpfr_t x, y, pi;
  mpfr_inits2(bits, x, y, pi, (mpfr_ptr)0);
  mpfr_free_cache();
  mpfr_set_str(x, text, 10, MPFR_RNDN);
  if (kind == SIN || kind == COS || kind == TAN) {
    mpfr_const_pi(pi, MPFR_RNDN);
    mpfr_mul(x, x, pi, MPFR_RNDN);
    mpfr_div_ui(x, x, 180, MPFR_RNDN);
  }
  switch (kind) {
    case LN: mpfr_log(y, x, MPFR_RNDN); break;
    case EXP: mpfr_exp(y, x, MPFR_RNDN); break;
    case SIN: mpfr_sin(y, x, MPFR_RNDN); break;
    case COS: mpfr_cos(y, x, MPFR_RNDN); break;
    case TAN: mpfr_tan(y, x, MPFR_RNDN); break;
    case ASIN: mpfr_asin(y, x, MPFR_RNDN); break;
    case ACOS: mpfr_acos(y, x, MPFR_RNDN); break;
    case ATAN: mpfr_atan(y, x, MPFR_RNDN); break;
  }
  if (kind == ASIN || kind == ACOS || kind == ATAN) {
    mpfr_const_pi(pi, MPFR_RNDN);
    mpfr_mul_ui(y, y, 180, MPFR_RNDN);
    mpfr_div(y, y, pi, MPFR_RNDN);
  }
  mpfr_exp_t exponent;
  mpfr_free_str(mpfr_get_str(NULL, &exponent, 10, (size_t)digits, y, MPFR_RNDZ));
  mpfr_clears(x, y, pi, (mpfr_ptr)0);
}

static double best_ms(enum kind kind, const char *text, long digits) {
  double start = now();
  call(kind, text, digits);
  long calls = (long)(0.1 / (now() - start));
  if (calls < 1) calls = 1;
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    start = now();
    for (long i = 0; i < calls; ++i) call(kind, text, digits);
    double mean = (now() - start) / (double)calls;
    if (mean < best) best = mean;
  }
  return best * 1000;
}

int main(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    char name[64];
    long length = 0;
    if (sscanf(argv[i], "%63[^/]/%ld", name, &length) != 2) return 2;
    for (size_t c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
      if (strcmp(cases[c].name, name) != 0) continue;
      char *text = written(cases[c].number, length);
      printf("%s %.4f\n", argv[i], best_ms(cases[c].kind, text, length));
      free(text);
    }
  }
  return 0;
}
