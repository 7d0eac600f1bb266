/*
 * Decides which build the dispatched kernels run, AVX2 or baseline. It keeps the choice in one
 * atomic, asked once on first use and changed only on request.
 */
#include "kerneldispatch.h"

namespace kernels {

namespace detail {

std::atomic<int> avx2State{-1};

bool initialAvx2() { return supported(Path::Avx2); }

}  // namespace detail

bool supported(Path path)
{
    if (path == Path::Baseline)
        return true;
#if TARVIX_KERNELS_HAVE_AVX2
    // Fills the processor feature data that the following query reads.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

Path activePath() { return avx2Active() ? Path::Avx2 : Path::Baseline; }

bool setActivePath(Path path)
{
    if (!supported(path))
        return false;
    detail::avx2State.store(path == Path::Avx2 ? 1 : 0, std::memory_order_relaxed);
    return true;
}

}  // namespace kernels
