#pragma once

#include <atomic>

// One way to build every vector kernel of this layer. A kernel's body is written once, as a
// plain loop the vectoriser can take (GCC vector extensions where it cannot), and marked
// TARVIX_KERNEL_BODY; TARVIX_DISPATCH then builds it twice, for the x86-64 baseline (SSE2) and
// for AVX2, and defines the public function, which calls the build of the active path. The
// application always runs the widest path the processor has; tests run each path in turn.
// Each kernel also has a plain scalar twin (scalarkernels.h) that the tests compare it with.
namespace kernels {

enum class Path { Baseline, Avx2 };

// Whether this processor (and this build) can run the path.
bool supported(Path path);

// The path the kernels take now.
Path activePath();

// Makes the kernels take path from now on; false (and nothing changed) when it is not supported.
bool setActivePath(Path path);

namespace detail {
extern std::atomic<int> avx2State;  // -1 not yet asked, 0 baseline, 1 AVX2
bool initialAvx2();
}  // namespace detail

inline bool avx2Active()
{
    int state = detail::avx2State.load(std::memory_order_relaxed);
    if (state < 0) {
        state = detail::initialAvx2() ? 1 : 0;
        detail::avx2State.store(state, std::memory_order_relaxed);
    }
    return state == 1;
}

}  // namespace kernels

// The body is inlined into each build, so the vectoriser sees it with that build's instructions.
#define TARVIX_KERNEL_BODY static inline __attribute__((always_inline))

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TARVIX_KERNELS_HAVE_AVX2 1
#define TARVIX_DISPATCH(ret, name, params, args)                                                     \
    __attribute__((target("avx2"))) static ret name##Avx2 params { return name##Body args; }         \
    static ret name##Baseline params { return name##Body args; }                                     \
    ret name params { return kernels::avx2Active() ? name##Avx2 args : name##Baseline args; }
// The same for a kernel whose AVX2 build takes a body of its own, name##Avx2Body: written with
// the instructions where the generic form compiles poorly for AVX2, or in a form (a variable lane
// permutation, streaming stores) that the baseline build has no instruction for.
#define TARVIX_DISPATCH_SPLIT(ret, name, params, args)                                               \
    __attribute__((target("avx2"))) static ret name##Avx2 params { return name##Avx2Body args; }     \
    static ret name##Baseline params { return name##Body args; }                                     \
    ret name params { return kernels::avx2Active() ? name##Avx2 args : name##Baseline args; }
#else
#define TARVIX_KERNELS_HAVE_AVX2 0
#define TARVIX_DISPATCH(ret, name, params, args) \
    ret name params { return name##Body args; }
#define TARVIX_DISPATCH_SPLIT(ret, name, params, args) \
    ret name params { return name##Body args; }
#endif
