#pragma once
// A broken invariant ends the run at once: libFuzzer then keeps the input that caused it.
// Each target is built with TARVIX_FUZZ_TARGET set to its own name.
#include <cstdio>
#include <cstdlib>

inline void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "%s: %s\n", TARVIX_FUZZ_TARGET, what);
        std::abort();
    }
}
