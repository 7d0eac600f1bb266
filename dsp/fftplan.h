#pragma once

#include "complexsample.h"

#include <cstddef>
#include <memory>

// Buffers for the DFT: aligned the way FFTW's SIMD code wants, freed with fftwf_free.
struct FftBufferDeleter
{
    void operator()(Complex32f *p) const;
};
using FftBuffer = std::unique_ptr<Complex32f[], FftBufferDeleter>;

// n complex values, all zero.
FftBuffer allocateFftBuffer(std::ptrdiff_t n);
// n complex values left as they come: for a buffer reused, whose every use writes what it reads,
// none of its pages is touched before it is needed.
FftBuffer allocateUnfilledFftBuffer(std::ptrdiff_t n);

enum class FftDirection { Forward, Backward };

// How much care goes into a plan. Auto measures frame-sized transforms (powers of two up to
// 4096), which are reused for every frame, and estimates the rest; Estimate never measures, for
// transforms made once or twice per piece of work, where measuring would cost more than it saves.
enum class FftPlanning { Auto, Estimate };

// An unscaled complex DFT of one size and direction (Forward: X[k] = Σ x[n]·e^(−2πi·kn/N)),
// planned once and kept in a small process-wide cache, so every later frame and every later
// computation of the same size reuses it. Planning is serialised; execution is reentrant.
class FftPlan
{
public:
    ~FftPlan();
    FftPlan(const FftPlan &) = delete;
    FftPlan &operator=(const FftPlan &) = delete;

    // The cached plan for size n (n ≥ 1). inPlace plans run with in == out, the others with
    // distinct buffers. Both buffers must come from allocateFftBuffer.
    static std::shared_ptr<const FftPlan> get(int n, FftDirection direction, bool inPlace,
                                              FftPlanning planning = FftPlanning::Auto);

    void execute(Complex32f *in, Complex32f *out) const;
    int size() const { return n; }

    // How many plans the cache holds now (for tests of the reuse).
    static int cachedPlanCount();

private:
    FftPlan(int n, FftDirection direction, bool inPlace, bool measured);
    int n;
    void *plan = nullptr;
};
