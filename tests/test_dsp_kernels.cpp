// Links: tarvix_dsp
// Every vector kernel against its plain scalar twin, in each dispatch path, at the lengths where
// vector loops and their tails meet (0, 1, 7, 1023, 131071) and at unaligned starts 1–3.
#include "densitymap.h"
#include "kerneldispatch.h"
#include "levelkernels.h"
#include "palettekernels.h"
#include "sampleconversion.h"
#include "scalarkernels.h"
#include "vectorops.h"
#include "windowedconversion.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace {

// 0 and 1 are the empty and single-sample cases. 7, 1023 and 131071 are odd, so no even vector
// width divides them and every vectorised loop is left with a tail.
const std::ptrdiff_t kLengths[] = {0, 1, 7, 1023, 131071};
// Each check runs at every offset below this, so each kernel sees four different starting
// positions relative to the buffer's own alignment.
constexpr int kOffsets = 4;  // starts 0 .. 3 elements past an aligned buffer

// Equal as stored bits, except that any NaN equals any NaN (a NaN's payload is not a result).
bool sameFloat(float a, float b)
{
    // Compared bitwise rather than with ==, so a kernel giving −0 where its twin gives +0 fails.
    // NaN is tested first because NaN == NaN is false.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The n == 0 guard keeps memcmp from receiving the null data() of an empty vector.
template <typename T> bool sameSpan(const T *a, const T *b, std::ptrdiff_t n)
{
    return n == 0 || std::memcmp(a, b, size_t(n) * sizeof(T)) == 0;
}

// For float pointers this non-template exact match is chosen over the template, so float spans get
// the NaN-tolerant comparison element by element.
bool sameSpan(const float *a, const float *b, std::ptrdiff_t n)
{
    for (std::ptrdiff_t k = 0; k < n; ++k)
        if (!sameFloat(a[k], b[k]))
            return false;
    return true;
}

// Compares n complex samples as 2n floats, relying on Complex32f being exactly its re and im
// floats with no padding.
bool sameSpan(const Complex32f *a, const Complex32f *b, std::ptrdiff_t n)
{
    return sameSpan(reinterpret_cast<const float *>(a), reinterpret_cast<const float *>(b), 2 * n);
}

// Values of every kind the kernels meet: ordinary, zeros of both signs, tiny, huge, infinite, NaN.
std::vector<float> testFloats(std::ptrdiff_t n, unsigned seed, bool specials = true)
{
    // A fixed seed makes every call with the same arguments return the same values, so failures
    // reproduce and repeated runs see identical inputs.
    std::mt19937 rng(seed);
    std::normal_distribution<float> normal(0.0f, 300.0f);
    const float special[] = {0.0f, -0.0f, 1e-40f, -1e-40f, 3e38f, std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    std::vector<float> v(static_cast<size_t>(n));
    for (std::ptrdiff_t k = 0; k < n; ++k)
        v[size_t(k)] = specials && rng() % 16 == 0 ? special[rng() % 8] : normal(rng);
    return v;
}

// Each byte is the low eight bits of a Mersenne Twister draw, so every byte value can appear.
std::vector<char> testBytes(std::ptrdiff_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<char> v(static_cast<size_t>(n));
    for (auto &b : v)
        b = char(rng());
    return v;
}

// Runs check(n, offset) for every length and offset in every dispatch path this machine has.
void forEachCase(const std::function<void(std::ptrdiff_t, int)> &check)
{
    // setActivePath returns false for a path the CPU lacks, which makes AVX2 a skipped path on
    // such machines rather than a failure.
    for (kernels::Path path : {kernels::Path::Baseline, kernels::Path::Avx2}) {
        if (!kernels::setActivePath(path)) {
            qInfo("AVX2 is not available here: only the baseline path is checked");
            continue;
        }
        for (std::ptrdiff_t n : kLengths)
            for (int offset = 0; offset < kOffsets; ++offset) {
                check(n, offset);
                // A QVERIFY inside check returns only from the lambda, so failure has to be
                // detected here. Stopping at the first failing case leaves one report naming its
                // path, length and offset.
                if (QTest::currentTestFailed()) {
                    qWarning("failed at path %d, length %td, offset %d", int(path), n, offset);
                    // Even after a failure the fastest supported path is made active again, so
                    // later tests do not run on the baseline path by accident.
                    kernels::setActivePath(kernels::supported(kernels::Path::Avx2) ? kernels::Path::Avx2
                                                                                    : kernels::Path::Baseline);
                    return;
                }
            }
    }
    // The same restore after every case has passed.
    kernels::setActivePath(kernels::supported(kernels::Path::Avx2) ? kernels::Path::Avx2 : kernels::Path::Baseline);
}

// Complex inputs at an offset: a run of n + offset samples, the kernel seeing the tail.
struct ComplexRun
{
    // Draws 2(n + offset) floats, so storage holds n + offset complex samples. data skips the
    // first offset of them, so the kernel sees exactly n.
    ComplexRun(std::ptrdiff_t n, int offset, unsigned seed, bool specials = true)
    {
        const std::vector<float> f = testFloats(2 * (n + offset), seed, specials);
        storage.resize(size_t(n + offset));
        // An empty run has no storage to copy into (memcpy must not see its null pointer).
        if (!f.empty())
            std::memcpy(storage.data(), f.data(), f.size() * sizeof(float));
        data = storage.data() + offset;
    }
    std::vector<Complex32f> storage;
    Complex32f *data;
};

}  // namespace

class KernelTest : public QObject
{
    Q_OBJECT

private slots:
    // Baseline must always be selectable; AVX2 is checked only where kernels::supported reports
    // it.
    void bothPathsAreReachable()
    {
        QVERIFY(kernels::setActivePath(kernels::Path::Baseline));
        QCOMPARE(kernels::activePath(), kernels::Path::Baseline);
        if (kernels::supported(kernels::Path::Avx2)) {
            QVERIFY(kernels::setActivePath(kernels::Path::Avx2));
            QCOMPARE(kernels::activePath(), kernels::Path::Avx2);
        }
    }

    // 8-bit runs converted and windowed in one pass: the floats of the plain conversion, each
    // component then times its window weight, bit for bit; every byte value, weights of any size.
    void windowedConversions()
    {
        // Bytes, window and output each start offset elements into their buffers. The first 2n
        // bytes, up to 256, are set to 0, 1, 2, …; all 256 values appear only when n ≥ 128, that
        // is for 1023 and 131071. The window has no special values. Each component must equal the
        // non-inverted plain conversion times its weight exactly.
        forEachCase([](std::ptrdiff_t n, int offset) {
            std::vector<char> raw = testBytes(2 * n + offset, 12);
            for (std::ptrdiff_t k = 0; k < 2 * n && k < 256; ++k)
                raw[size_t(offset + k)] = char(k);
            const char *in = raw.data() + offset;
            const std::vector<float> window = testFloats(n + offset, 13, false);
            const float *w = window.data() + offset;
            std::vector<Complex32f> fast(static_cast<size_t>(n + offset)), converted(static_cast<size_t>(n));
            for (bool isUnsigned : {false, true}) {
                if (isUnsigned) {
                    vec::uint8Windowed(in, w, n, fast.data() + offset);
                    scalar::uint8ToComplex(in, n, false, converted.data());
                } else {
                    vec::int8Windowed(in, w, n, fast.data() + offset);
                    scalar::int8ToComplex(in, n, false, converted.data());
                }
                for (std::ptrdiff_t k = 0; k < n; ++k) {
                    QVERIFY(sameFloat(fast[size_t(offset + k)].re, converted[size_t(k)].re * w[k]));
                    QVERIFY(sameFloat(fast[size_t(offset + k)].im, converted[size_t(k)].im * w[k]));
                }
            }
        });
    }

    // Magnitude, phase, phaseStep (with 3000) and peakComponent must match their scalar twins bit
    // for bit, on inputs that include signed zeros, subnormals, infinities and NaN.
    void complexToFloatKernels()
    {
        forEachCase([](std::ptrdiff_t n, int offset) {
            const ComplexRun in(n, offset, 1);
            std::vector<float> fast(static_cast<size_t>(n + offset)), plain(static_cast<size_t>(n + offset));
            vec::magnitude(in.data, fast.data() + offset, n);
            scalar::magnitude(in.data, plain.data() + offset, n);
            QVERIFY(sameSpan(fast.data() + offset, plain.data() + offset, n));
            vec::phase(in.data, fast.data() + offset, n);
            scalar::phase(in.data, plain.data() + offset, n);
            QVERIFY(sameSpan(fast.data() + offset, plain.data() + offset, n));
            vec::phaseStep(in.data, fast.data() + offset, n, 3000.0f);
            scalar::phaseStep(in.data, plain.data() + offset, n, 3000.0f);
            QVERIFY(sameSpan(fast.data() + offset, plain.data() + offset, n));
            QVERIFY(sameFloat(vec::peakComponent(in.data, n), scalar::peakComponent(in.data, n)));
        });
    }

    // The peak power is exact; the sum is added in another order, so it agrees to rounding
    // (and both are NaN or infinite together when a special value is in the run).
    void powerSumAndPeak()
    {
        forEachCase([](std::ptrdiff_t n, int offset) {
            for (bool specials : {false, true}) {
                const ComplexRun in(n, offset, 5, specials);
                // The sum and peak start at 1.5 and 0.25 rather than zero, so both kernels must
                // treat incoming values alike, whether they add to them or replace them. A finite
                // sum only has to agree to 1e-5 relative; otherwise only whether it is NaN must
                // agree.
                double fastSum = 1.5, plainSum = 1.5;
                float fastPeak = 0.25f, plainPeak = 0.25f;
                vec::powerSumPeak(in.data, n, fastSum, fastPeak);
                scalar::powerSumPeak(in.data, n, plainSum, plainPeak);
                QVERIFY(sameFloat(fastPeak, plainPeak));
                if (std::isfinite(plainSum))
                    QVERIFY2(std::fabs(fastSum - plainSum) <= 1e-5 * plainSum, qPrintable(QString::number(fastSum)));
                else
                    QCOMPARE(std::isnan(fastSum), std::isnan(plainSum));
            }
            // Raw 16-bit pairs give exactly what their conversion followed by the pass gives.
            const std::vector<char> raw = testBytes(4 * n + offset, 6);
            // Each sample is two 16-bit values, hence 4n raw bytes; this conversion is not
            // inverted.
            std::vector<Complex32f> converted(static_cast<size_t>(n));
            scalar::int16ToComplex(raw.data() + offset, n, false, converted.data());
            double rawSum = 0.0, convertedSum = 0.0;
            float rawPeak = 0.0f, convertedPeak = 0.0f;
            vec::int16PowerSumPeak(raw.data() + offset, n, rawSum, rawPeak);
            vec::powerSumPeak(converted.data(), n, convertedSum, convertedPeak);
            QCOMPARE(rawSum, convertedSum);
            QVERIFY(sameFloat(rawPeak, convertedPeak));
        });
    }

    // The 16-bit powers against integer squares: I² and Q² exact, each rounded to a float as
    // squaring the converted sample does, added as floats; the peak exactly, the sum to the
    // rounding of float lanes. Full-scale samples matter most (a clipped recording is full of
    // them): -32768² + -32768² does not even fit a signed 32-bit sum.
    void int16PowersAgainstIntegers()
    {
        struct Case { const char *name; std::vector<std::int16_t> pattern; };
        // 20000 random bytes copied into 10000 16-bit values, i.e. 5000 random pairs.
        const std::vector<char> noise = testBytes(4 * 5000, 9);
        std::vector<std::int16_t> random(2 * 5000);
        std::memcpy(random.data(), noise.data(), noise.size());
        const Case cases[] = {
            {"both at -32768", {-32768, -32768}},
            {"full scale of both signs", {-32768, 32767, 32767, -32768, -32768, -32768, 32767, 32767, 0, 0}},
            {"odd squares that round", {4097, 4097, -32767, 3, 12345, -23456}},
            {"random", random},
        };
        for (const Case &c : cases) {
            forEachCase([&c](std::ptrdiff_t n, int offset) {
                std::vector<char> raw(size_t(4 * n + offset));
                std::int64_t exactSum = 0;
                float peak16 = 0.0f;
                for (std::ptrdiff_t k = 0; k < n; ++k) {
                    // The pattern repeats cyclically for longer runs; with the first case every
                    // sample is −32768 − 32768i.
                    const std::int16_t pair[2] = {c.pattern[size_t(2 * k) % c.pattern.size()],
                                                  c.pattern[size_t(2 * k + 1) % c.pattern.size()]};
                    std::memcpy(raw.data() + offset + 4 * k, pair, sizeof pair);
                    // Squares are taken in 64 bits: (−32768)² = 2³⁰, and a pair sums to 2³¹, one
                    // more than the largest signed 32-bit value. For the peak each square is
                    // rounded to a float before a float addition. 4097² = 16785409 is odd and
                    // above 2²⁴, so it cannot be held exactly as a float.
                    const std::int64_t re2 = std::int64_t(pair[0]) * pair[0];
                    const std::int64_t im2 = std::int64_t(pair[1]) * pair[1];
                    exactSum += re2 + im2;
                    peak16 = std::max(peak16, static_cast<float>(re2) + static_cast<float>(im2));
                }
                double sum = 0.0;
                float peak = 0.0f;
                vec::int16PowerSumPeak(raw.data() + offset, n, sum, peak);
                // The peak must match exactly. For n = 0 the exact sum is 0, so the kernel must
                // leave sum at exactly 0.
                QVERIFY2(peak == peak16, c.name);
                QVERIFY2(std::fabs(sum - double(exactSum)) <= 1e-5 * double(exactSum), c.name);
            });
        }
    }

    void complexInPlaceKernels()
    {
        forEachCase([](std::ptrdiff_t n, int offset) {
            // other (seed 3) is the second operand, the window has no specials, and c has
            // magnitude 1, since 0.6² + 0.8² = 1.
            const ComplexRun other(n, offset, 3);
            const std::vector<float> window = testFloats(n + offset, 4, false);
            const Complex32f c{0.6f, -0.8f};
            using Step = std::function<void(Complex32f *)>;
            const std::vector<std::pair<Step, Step>> steps = {
                {[&](Complex32f *v) { vec::square(v, n); }, [&](Complex32f *v) { scalar::square(v, n); }},
                {[&](Complex32f *v) { vec::scale(v, n, 0.37f); }, [&](Complex32f *v) { scalar::scale(v, n, 0.37f); }},
                {[&](Complex32f *v) { vec::multiplyByWindow(v, window.data() + offset, v, n); },
                 [&](Complex32f *v) { scalar::multiplyByWindow(v, window.data() + offset, v, n); }},
                {[&](Complex32f *v) { vec::multiplyConjugate(v, other.data, n); },
                 [&](Complex32f *v) { scalar::multiplyConjugate(v, other.data, n); }},
                {[&](Complex32f *v) { vec::multiply(v, other.data, v, n); },
                 [&](Complex32f *v) { scalar::multiply(v, other.data, v, n); }},
                {[&](Complex32f *v) { vec::multiplyScalar(v, c, v, n); },
                 [&](Complex32f *v) { scalar::multiplyScalar(v, c, v, n); }},
                {[&](Complex32f *v) { vec::conjugate(v, n); }, [&](Complex32f *v) { scalar::conjugate(v, n); }},
            };
            // Each step starts from two fresh, identical runs (seed 2), so no step depends on
            // another's result. multiplyByWindow, multiply and multiplyScalar get v as both input
            // and output, which tests in-place use.
            for (const auto &step : steps) {
                ComplexRun fast(n, offset, 2);
                ComplexRun plain(n, offset, 2);
                step.first(fast.data);
                step.second(plain.data);
                QVERIFY(sameSpan(fast.data, plain.data, n));
            }
        });
    }

    void floatKernels()
    {
        forEachCase([](std::ptrdiff_t n, int offset) {
            std::vector<float> fast = testFloats(n + offset, 5);
            std::vector<float> plain = fast;
            vec::toDecibels(fast.data() + offset, n);
            scalar::toDecibels(plain.data() + offset, n);
            QVERIFY(sameSpan(fast.data() + offset, plain.data() + offset, n));

            // The bounds start at different values (1 and 2), so for n = 0 the comparison passes
            // only if both kernels write equal values into them even with nothing to scan.
            float fastLo = 1, fastHi = 1, plainLo = 2, plainHi = 2;
            const std::vector<float> values = testFloats(n + offset, 6);
            vec::minMax(values.data() + offset, n, fastLo, fastHi);
            scalar::minMax(values.data() + offset, n, plainLo, plainHi);
            QCOMPARE(fastLo, plainLo);
            QCOMPARE(fastHi, plainHi);

            const std::vector<float> frame = testFloats(n + offset, 7);
            // The accumulators have no specials, but frame has them. keepLarger works on what
            // addDivided left, so its comparison also relies on the first pass having matched.
            fast = testFloats(n + offset, 8, false);
            plain = fast;
            vec::addDivided(fast.data() + offset, frame.data() + offset, n, 7.0f);
            scalar::addDivided(plain.data() + offset, frame.data() + offset, n, 7.0f);
            QVERIFY(sameSpan(fast.data() + offset, plain.data() + offset, n));
            vec::keepLarger(fast.data() + offset, frame.data() + offset, n);
            scalar::keepLarger(plain.data() + offset, frame.data() + offset, n);
            QVERIFY(sameSpan(fast.data() + offset, plain.data() + offset, n));
        });
    }

    void rawConversions()
    {
        forEachCase([](std::ptrdiff_t n, int offset) {
            // The raw bytes start `offset` bytes into the buffer: files are read at any alignment.
            const std::vector<char> raw = testBytes(8 * n + offset, 9);
            const char *in = raw.data() + offset;
            // Every third float of these has all exponent bits set: a NaN or an infinity.
            std::vector<char> specialRaw = raw;
            for (std::ptrdiff_t w = 0; w < 2 * n; w += 3) {
                // On a little-endian float, byte 3 holds the sign and the top seven exponent bits,
                // and the top bit of byte 2 is the lowest exponent bit. These two ORs therefore
                // set all eight exponent bits. w counts floats, two per sample and 4 bytes each.
                specialRaw[size_t(offset + 4 * w + 3)] |= char(0x7f);
                specialRaw[size_t(offset + 4 * w + 2)] |= char(0x80);
            }
            const char *special = specialRaw.data() + offset;
            // 8n bytes give 2n floats for the float32 conversion. The 8- and 16-bit conversions
            // read the first 2n and 4n bytes of the same data.
            for (bool inverted : {false, true}) {
                std::vector<Complex32f> fast(static_cast<size_t>(n + offset)), plain(static_cast<size_t>(n + offset));
                // Written either way, from any start of out (the offsets put it at each sample
                // before a 32-byte boundary), and the values are the same.
                for (vec::Stores stores : {vec::Stores::Cached, vec::Stores::PastCache}) {
                    vec::int8ToComplex(in, n, inverted, fast.data() + offset, stores);
                    scalar::int8ToComplex(in, n, inverted, plain.data() + offset);
                    QVERIFY(sameSpan(fast.data() + offset, plain.data() + offset, n));
                    vec::uint8ToComplex(in, n, inverted, fast.data() + offset, stores);
                    scalar::uint8ToComplex(in, n, inverted, plain.data() + offset);
                    QVERIFY(sameSpan(fast.data() + offset, plain.data() + offset, n));
                    vec::int16ToComplex(in, n, inverted, fast.data() + offset, stores);
                    scalar::int16ToComplex(in, n, inverted, plain.data() + offset);
                    QVERIFY(sameSpan(fast.data() + offset, plain.data() + offset, n));
                    // Finite floats are copied bit for bit, NaN and Inf become 0.
                    vec::float32ToComplex(special, n, inverted, fast.data() + offset, stores);
                    scalar::float32ToComplex(special, n, inverted, plain.data() + offset);
                    // Bytes are compared directly, 8 per sample, because once NaN and infinity are
                    // replaced no special values remain that would call for the NaN-tolerant
                    // comparison.
                    QVERIFY(n == 0 || std::memcmp(fast.data() + offset, plain.data() + offset, size_t(n) * 8) == 0);
                    for (std::ptrdiff_t k = 0; k < n; ++k)
                        QVERIFY(std::isfinite(fast[size_t(offset + k)].re) && std::isfinite(fast[size_t(offset + k)].im));
                }
                // A run that starts between two samples' worth of alignment is written too.
                std::vector<float> floats(size_t(2 * n + 1));
                // One float into the buffer, this pointer sits half a sample from the buffer
                // start, a position that whole-sample offsets never reach.
                auto *shifted = reinterpret_cast<Complex32f *>(floats.data() + 1);
                vec::int16ToComplex(in, n, inverted, shifted, vec::Stores::PastCache);
                scalar::int16ToComplex(in, n, inverted, plain.data() + offset);
                QVERIFY(sameSpan(shifted, plain.data() + offset, n));
            }
        });
    }

    void palettePasses()
    {
        forEachCase([](std::ptrdiff_t n, int offset) {
            // 256 opaque colours that are all distinct, so a wrong index shows up as a wrong
            // colour.
            std::vector<std::uint32_t> palette(256);
            for (int k = 0; k < 256; ++k)
                palette[size_t(k)] = 0xff000000u | std::uint32_t(k * 0x010203);
            const std::vector<float> levels = testFloats(n + offset, 10);
            std::vector<std::uint8_t> fastIdx(static_cast<size_t>(n + offset)), plainIdx(static_cast<size_t>(n + offset));
            // The scalar kernel's indices feed both colour lookups, so a lookup mismatch is
            // reported by its own check and is not inherited from the index pass.
            vec::levelsToPaletteIndices(levels.data() + offset, n, 10.0f, -400.0f, 0.3f, fastIdx.data() + offset);
            scalar::levelsToPaletteIndices(levels.data() + offset, n, 10.0f, -400.0f, 0.3f, plainIdx.data() + offset);
            QVERIFY(sameSpan(fastIdx.data() + offset, plainIdx.data() + offset, n));

            std::vector<std::uint32_t> fast(static_cast<size_t>(n + offset)), plain(static_cast<size_t>(n + offset));
            vec::lookUpColours(plainIdx.data() + offset, n, palette.data(), fast.data() + offset);
            scalar::lookUpColours(plainIdx.data() + offset, n, palette.data(), plain.data() + offset);
            QVERIFY(sameSpan(fast.data() + offset, plain.data() + offset, n));

            std::mt19937 rng(11);
            std::vector<int> owner(static_cast<size_t>(n + offset));
            // Owners lie in 0..255, each a valid palette index.
            for (auto &o : owner)
                o = int(rng() % 256);
            vec::gatherColours(owner.data() + offset, n, palette.data(), fast.data() + offset);
            scalar::gatherColours(owner.data() + offset, n, palette.data(), plain.data() + offset);
            QVERIFY(sameSpan(fast.data() + offset, plain.data() + offset, n));

            // Windows of eight entries anywhere in the 256 colours, lanes anywhere in them.
            std::vector<int> chunkBase(static_cast<size_t>((n + 7) / 8));
            // There is one base per eight samples, (n + 7) / 8 of them (1 for n = 7, 128 for n =
            // 1023). Each base is at most 248, so base + 7 stays within the 256 colours. The bases
            // are not offset; the lanes are.
            for (auto &base : chunkBase)
                base = int(rng() % (256 - 8 + 1));
            std::vector<std::int32_t> lane(static_cast<size_t>(n + offset));
            for (auto &l : lane)
                l = std::int32_t(rng() % 8);
            vec::spreadColours(palette.data(), chunkBase.data(), lane.data() + offset, n, fast.data() + offset);
            scalar::spreadColours(palette.data(), chunkBase.data(), lane.data() + offset, n, plain.data() + offset);
            QVERIFY(sameSpan(fast.data() + offset, plain.data() + offset, n));

            // Tops range over 0..299, and rows 0, 150 and 299 are the first, middle and last of
            // that range.
            std::vector<int> tops(static_cast<size_t>(n + offset));
            for (auto &t : tops)
                t = int(rng() % 300);
            std::vector<std::uint32_t> background(static_cast<size_t>(n + offset), 0xff102030u);
            for (int y : {0, 150, 299}) {
                vec::fillColumnsRow(tops.data() + offset, n, y, 0xffffff00u, background.data() + offset,
                                    fast.data() + offset);
                scalar::fillColumnsRow(tops.data() + offset, n, y, 0xffffff00u, background.data() + offset,
                                       plain.data() + offset);
                QVERIFY(sameSpan(fast.data() + offset, plain.data() + offset, n));
            }
        });
    }

    // The burst detector's cells: powers, their average with the frame before and its level,
    // bit for bit as the twin computes them one bin at a time, at frame sizes whose halves are
    // whole vector runs (64, 4096), partial ones (96) and odd ones.
    void levelPasses()
    {
        // Besides n, frame sizes 64, 96 and 4096 run at every offset. The previous powers are
        // non-negative and finite. The three bases are applied in turn to the same power arrays,
        // so each pass starts from what the last one left, and both paths must match at every
        // step.
        forEachCase([](std::ptrdiff_t n, int offset) {
            for (std::ptrdiff_t size : {n, std::ptrdiff_t(64), std::ptrdiff_t(96), std::ptrdiff_t(4096)}) {
                const ComplexRun in(size, offset, 13);
                std::vector<float> before = testFloats(size + offset, 14, false);
                for (float &p : before)
                    p = std::abs(p) * 50.0f;
                std::vector<float> fastPowers = before, plainPowers = before;
                std::vector<std::uint8_t> fast(static_cast<size_t>(size + offset)), plain(fast.size());
                for (int base : {900, 1000, 1200}) {
                    vec::averagedLevels(in.data, fastPowers.data() + offset, fast.data() + offset, size, base);
                    scalar::averagedLevels(in.data, plainPowers.data() + offset, plain.data() + offset, size, base);
                    QVERIFY(sameSpan(fast.data() + offset, plain.data() + offset, size));
                    QVERIFY(sameSpan(fastPowers.data() + offset, plainPowers.data() + offset, size));
                }
            }
        });
    }

    // The rank-th of the even bytes against sorting them, for ranks at both ends and between,
    // over spread, narrow and constant bytes, from guesses on it, near it, far off and outside.
    void evenByteRanks()
    {
        forEachCase([](std::ptrdiff_t n, int offset) {
            // With no bytes there is no even byte and no rank to ask for.
            if (n == 0)
                return;
            std::vector<char> raw = testBytes(n + offset, 15);
            for (int spread : {256, 5, 1}) {
                std::vector<std::uint8_t> v(raw.size());
                for (size_t k = 0; k < raw.size(); ++k)
                    v[k] = std::uint8_t(200 + int(std::uint8_t(raw[k])) % spread - (spread == 256 ? 200 : 0));
                const std::uint8_t *at = v.data() + offset;
                std::vector<std::uint8_t> even;
                for (std::ptrdiff_t k = 0; k < n; k += 2)
                    even.push_back(at[k]);
                std::sort(even.begin(), even.end());
                // Even positions 0, 2, 4, … give (n + 1) / 2 bytes, so for n = 1 every rank is 0.
                const int count = int(even.size());
                for (int rank : {0, count / 4, count / 2, count - 1}) {
                    const int expected = even[size_t(rank)];
                    // Guesses range from exact to far off and outside 0..255 (−5, 300). Only the
                    // vector version takes a guess, and its result must not depend on it.
                    for (int near : {expected, expected - 1, expected + 2, expected - 9, 0, 255, -5, 300})
                        QCOMPARE(vec::rankOfEvenBytes(at, n, rank, near), expected);
                    QCOMPARE(scalar::rankOfEvenBytes(at, n, rank), expected);
                }
            }
        });
    }

    // Each column's rank-th byte, as sorting the column gives it, with the bytes under it and at
    // it: columns in whole blocks and not, rows past a byte count's 255, the rows in one run or
    // split in two, spreads from one level to all.
    void columnRanksAreTheSortedOnes()
    {
        for (kernels::Path path : {kernels::Path::Baseline, kernels::Path::Avx2}) {
            if (!kernels::setActivePath(path))
                continue;
            // Seeded anew for each path, so both paths test the same columns.
            std::mt19937 rng(21);
            // Column counts 63, 64 and 65 straddle 64, and 200 is not a multiple of it.
            for (std::ptrdiff_t bins : {1, 63, 64, 65, 200}) {
                for (std::ptrdiff_t rows : {1, 2, 255, 256, 600}) {
                    for (int spread : {256, 20, 1}) {
                        std::vector<std::uint8_t> v(static_cast<size_t>(rows * bins));
                        const int centre = int(rng() % 256);
                        for (auto &x : v)
                            x = std::uint8_t(std::clamp(spread == 256 ? int(rng() % 256) : centre + int(rng() % spread), 0, 255));
                        for (std::ptrdiff_t firstRows : {rows, rows / 2}) {
                            // The rows from firstRows on come first in memory, as in a ring.
                            std::vector<std::uint8_t> ring(v.begin() + firstRows * bins, v.end());
                            // With firstRows = rows the ring is v itself and first is its start.
                            // For rows = 1, rows / 2 is 0, so the first run is empty and first
                            // points at the end. In every case first is where original row 0 now
                            // lies.
                            ring.insert(ring.end(), v.begin(), v.begin() + firstRows * bins);
                            const std::uint8_t *first = ring.data() + (rows - firstRows) * bins;
                            for (int rank : {0, int(rows / 10), int(rows - 1)}) {
                                std::vector<std::uint8_t> level(static_cast<size_t>(bins));
                                std::vector<std::uint16_t> below(static_cast<size_t>(bins)), at(static_cast<size_t>(bins));
                                vec::columnRanks(first, firstRows, ring.data(), rows, bins, rank, level.data(), below.data(), at.data());
                                for (std::ptrdiff_t b = 0; b < bins; ++b) {
                                    std::vector<int> column;
                                    for (std::ptrdiff_t r = 0; r < rows; ++r)
                                        column.push_back(v[size_t(r * bins + b)]);
                                    std::sort(column.begin(), column.end());
                                    const int expected = column[size_t(rank)];
                                    // below counts the entries smaller than the rank's value, and
                                    // at counts those equal to it. Both need 16 bits because
                                    // columns reach 600 rows.
                                    const auto under = std::lower_bound(column.begin(), column.end(), expected) - column.begin();
                                    const auto upTo = std::upper_bound(column.begin(), column.end(), expected) - column.begin();
                                    QVERIFY2(level[size_t(b)] == expected && below[size_t(b)] == under && at[size_t(b)] == upTo - under,
                                             qPrintable(QStringLiteral("path %1, %2 bins, %3 rows, column %4").arg(int(path)).arg(bins).arg(rows).arg(b)));
                                }
                            }
                        }
                    }
                }
            }
        }
        // Leaves the fastest supported path active, as forEachCase does.
        kernels::setActivePath(kernels::supported(kernels::Path::Avx2) ? kernels::Path::Avx2 : kernels::Path::Baseline);
    }

    void densityPasses()
    {
        forEachCase([](std::ptrdiff_t n, int offset) {
            std::mt19937 rng(12);
            std::vector<int> counts(static_cast<size_t>(n + offset));
            // About one count in eight lies in 0..99999 and the rest in 0..39, so runs mix a few
            // large counts with many small ones.
            for (auto &c : counts)
                c = rng() % 8 == 0 ? int(rng() % 100000) : int(rng() % 40);
            QCOMPARE(density::maxCount(counts.data() + offset, n), scalar::maxCount(counts.data() + offset, n));
            std::vector<quint32> palette(255);
            for (int k = 0; k < 255; ++k)
                palette[size_t(k)] = quint32(k) * 0x01010101u;
            std::vector<quint32> fast(static_cast<size_t>(n + offset)), plain(static_cast<size_t>(n + offset));
            // The palette has 255 grey levels, entry k holding k in each byte. The factor is 255
            // over the largest count these inputs can draw.
            const float factor = float(255.0 / 99999.0);
            density::countsToColours(counts.data() + offset, int(n), factor, palette.data(), fast.data() + offset);
            scalar::countsToColours(counts.data() + offset, n, factor, palette.data(), plain.data() + offset);
            QVERIFY(sameSpan(fast.data() + offset, plain.data() + offset, n));
        });
    }
};

// Creates only a QCoreApplication, since the kernels need no GUI.
QTEST_GUILESS_MAIN(KernelTest)
#include "test_dsp_kernels.moc"
