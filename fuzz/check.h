// A property that must hold for every input: when it does not, the input is
// printed and the run stops here, which the fuzzer records as a crash with
// the input that caused it.
#ifndef KOVRA_FUZZ_CHECK_H_
#define KOVRA_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                      \
  do {                                                                                             \
    if (!(condition)) {                                                                            \
      std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                                \
    }                                                                                              \
  } while (false)

#endif  // KOVRA_FUZZ_CHECK_H_
