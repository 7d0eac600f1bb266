#include "fftplan.h"

#include <fftw3.h>

#include <QtGlobal>

#include <algorithm>
#include <list>
#include <mutex>
#include <tuple>
#include <vector>

void FftBufferDeleter::operator()(Complex32f *p) const { fftwf_free(p); }

FftBuffer allocateUnfilledFftBuffer(std::ptrdiff_t n)
{
    const std::size_t bytes = std::size_t(std::max<std::ptrdiff_t>(n, 1)) * sizeof(Complex32f);
    auto *p = static_cast<Complex32f *>(fftwf_malloc(bytes));
    if (!p)
        throw std::bad_alloc();
    return FftBuffer(p);
}

FftBuffer allocateFftBuffer(std::ptrdiff_t n)
{
    FftBuffer buffer = allocateUnfilledFftBuffer(n);
    std::fill(buffer.get(), buffer.get() + std::max<std::ptrdiff_t>(n, 1), Complex32f{0.0f, 0.0f});
    return buffer;
}

namespace {

// FFTW's planner is not thread-safe; every plan creation and destruction goes through this.
std::mutex &plannerMutex()
{
    static std::mutex m;
    return m;
}

struct CacheEntry
{
    int n;
    FftDirection direction;
    bool inPlace;
    bool measured;
    std::shared_ptr<const FftPlan> plan;
};

// A handful of sizes is in use at any time (the frame size, a correlation size or two, the
// powers of two a burst's measurements use both ways); the least recently used plan goes first.
constexpr std::size_t maxCachedPlans = 64;

std::list<CacheEntry> &cache()
{
    static std::list<CacheEntry> entries;
    return entries;
}

// Frame-sized transforms (powers of two up to a few thousand, reused for every frame of every
// block) are measured once, a few milliseconds, and then run at full speed. Correlation sizes
// follow the block length and would take far longer to measure than to run, so they are
// estimated.
bool worthMeasuring(int n) { return n <= 4096 && (n & (n - 1)) == 0; }

// The planner looks at its buffers' alignment only, and measuring writes them before it reads:
// left unfilled, a large transform's planning touches none of their pages (filling them cost a
// page fault per 4 KB, a tenth of a first burst scan).
FftBuffer planningBuffer(int n) { return allocateUnfilledFftBuffer(n); }

}  // namespace

FftPlan::FftPlan(int size, FftDirection direction, bool inPlace, bool measured) : n(size)
{
    FftBuffer in = planningBuffer(n);
    FftBuffer out = inPlace ? FftBuffer() : planningBuffer(n);
    auto *i = reinterpret_cast<fftwf_complex *>(in.get());
    auto *o = inPlace ? i : reinterpret_cast<fftwf_complex *>(out.get());
    const unsigned flags = measured ? FFTW_MEASURE : FFTW_ESTIMATE;
    plan = fftwf_plan_dft_1d(n, i, o, direction == FftDirection::Forward ? FFTW_FORWARD : FFTW_BACKWARD, flags);
    if (!plan)
        qFatal("FFTW could not plan a transform of %d points", n);
}

FftPlan::~FftPlan()
{
    std::lock_guard<std::mutex> lock(plannerMutex());
    fftwf_destroy_plan(static_cast<fftwf_plan>(plan));
}

std::shared_ptr<const FftPlan> FftPlan::get(int n, FftDirection direction, bool inPlace, FftPlanning planning)
{
    const bool measured = planning == FftPlanning::Auto && worthMeasuring(n);
    std::vector<std::shared_ptr<const FftPlan>> evicted;  // released after the lock
    std::shared_ptr<const FftPlan> result;
    {
        std::lock_guard<std::mutex> lock(plannerMutex());
        auto &entries = cache();
        auto hit = std::find_if(entries.begin(), entries.end(), [&](const CacheEntry &e) {
            return e.n == n && e.direction == direction && e.inPlace == inPlace && e.measured == measured;
        });
        if (hit != entries.end()) {
            entries.splice(entries.begin(), entries, hit);
            return entries.front().plan;
        }
        result.reset(new FftPlan(n, direction, inPlace, measured));
        entries.push_front(CacheEntry{n, direction, inPlace, measured, result});
        while (entries.size() > maxCachedPlans) {
            evicted.push_back(std::move(entries.back().plan));
            entries.pop_back();
        }
    }
    return result;
}

int FftPlan::cachedPlanCount()
{
    std::lock_guard<std::mutex> lock(plannerMutex());
    return int(cache().size());
}

void FftPlan::execute(Complex32f *in, Complex32f *out) const
{
    fftwf_execute_dft(static_cast<fftwf_plan>(plan), reinterpret_cast<fftwf_complex *>(in),
                      reinterpret_cast<fftwf_complex *>(out));
}
