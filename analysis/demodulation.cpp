#include "demodulation.h"

#include "keyedlevels.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int smoothingRatio = 4;     // symbol over smoothing, at least
constexpr int largestSmoothing = 4096;
constexpr double hintedSmoothingRatio = 16.0;  // the scan's element over the first smoothing: it may be 4 × off
constexpr int longestSmoothingRatio = 2;  // on-off keying: the shortest element over the longest smoothing
constexpr int longestPulseSmoothingRatio = 1;  // the same, pulse widths or positions decoded
constexpr double followElements = 4.0;    // on-off keying: the levels followed over this many elements
// Frequency keying under a smoothing nearly a symbol long: noise smoothed as long shows a few
// long runs too, so a row this long at least.
constexpr size_t looseRowBits = 16;

KeyedLevels levelsOf(Modulation modulation, SmoothedSignals &burst, int smoothing, double sampleRate, double follow = 0.0)
{
    switch (modulation) {
    case Modulation::Ook: return ookLevels(burst, smoothing, follow);
    case Modulation::Fsk: return fskLevels(burst, smoothing, sampleRate);
    case Modulation::Psk: return pskLevels(burst, smoothing);
    default: return KeyedLevels();
    }
}

// The bits of the longest row.
size_t longestRow(const LineDecoding &decoding)
{
    size_t longest = 0;
    for (const std::string &row : decoding.rows)
        longest = std::max(longest, row.size());
    return decoding.coding == LineCoding::None ? 0 : longest;
}

// The shortest time the decoding rests on: a symbol, half of one, or the shorter width.
double shortestElement(const LineDecoding &decoding)
{
    switch (decoding.coding) {
    case LineCoding::Nrz: return decoding.symbol;
    case LineCoding::Manchester: return 0.5 * decoding.symbol;
    case LineCoding::Pwm:
    case LineCoding::Ppm: return decoding.shortWidth;
    case LineCoding::None: break;
    }
    return 0.0;
}

// Binary phase keying read differentially: a reversal between two symbols is 1, the same phase
// 0, each bit placed on the later symbol; a row's first symbol is only the reference of the next.
void toDifferentialBits(LineDecoding &decoding)
{
    std::vector<std::string> rows;
    std::vector<std::vector<BitSpan>> spans;
    for (size_t r = 0; r < decoding.rows.size(); ++r) {
        const std::string &symbols = decoding.rows[r];
        if (symbols.size() < 2)
            continue;
        std::string bits;
        for (size_t k = 1; k < symbols.size(); ++k)
            bits.push_back(symbols[k] != symbols[k - 1] ? '1' : '0');
        rows.push_back(bits);
        spans.emplace_back(decoding.spans[r].begin() + 1, decoding.spans[r].end());
    }
    decoding.rows.swap(rows);
    decoding.spans.swap(spans);
}

// Rows parted by no carrier for less than a symbol: a dip of the envelope (a phase reversal's,
// or noise's) taken for a pause, as a smoothing too short for the noise leaves them.
bool partedByDips(const std::vector<LevelRun> &runs, const LineDecoding &decoding)
{
    if (decoding.rows.size() < 2)
        return false;
    const double symbol = std::isfinite(decoding.symbol) ? decoding.symbol : decoding.shortWidth;
    return std::any_of(runs.begin(), runs.end(), [symbol](const LevelRun &run) {
        return run.level == LevelRun::NoCarrier && double(run.samples) < symbol;
    });
}

struct Decoded
{
    KeyedLevels levels;
    LineDecoding decoding;
};

// Decoded with the given class: smoothing doubled from one sample until the decoding's shortest
// element spans several smoothing lengths (noise wants the longest, short symbols the shortest);
// on-off keying's symbols keep their lengths with a smoothing up to half of them, and its pulses
// or gaps of two widths up to their shorter width (a moving mean no longer than a pulse lifts it
// to the full level, and the threshold midway keeps its length).
// On-off keying read as symbols goes on doubling while the smoothing stays within half the
// element the first decoding found: a moving mean no longer than a run keeps the run's length at
// the threshold midway, and in noise only the longer ones keep dips from splitting runs (which
// cut rows into pieces that differ, or pulses of two widths into runs of symbols). Frequency and
// phase keying go on while dips part the rows, back to the first such decoding when no longer
// smoothing does better.
Demodulation demodulateAs(Modulation modulation, SmoothedSignals &burst, double sampleRate, const DemodSettings &settings,
                          double elementSamples)
{
    const qint64 count = burst.count();
    Demodulation result;
    result.modulation = modulation;
    const bool rateGiven = std::isfinite(settings.symbolRate) && settings.symbolRate > 0;
    const double symbol = rateGiven ? sampleRate / settings.symbolRate : LineDecoding::unknown;
    int first = 1, last = largestSmoothing;
    if (rateGiven)
        first = last = std::max(1, int(symbol / (2 * smoothingRatio)));
    else
        while (elementSamples >= 2.0 * first * hintedSmoothingRatio && first * 2 <= last)
            first *= 2;
    // Phase keying is read symbol by symbol (nrz) unless another coding is asked for.
    const bool differential = modulation == Modulation::Psk
                              && (settings.coding == LineCoding::None || settings.coding == LineCoding::Nrz);
    const bool longest = modulation == Modulation::Ook && !rateGiven;
    Decoded chosen, parted;
    bool partedFound = false;  // frequency or phase keying decoded, its rows parted by dips
    // Frequency keying decoded under a smoothing longer than a quarter of its shortest element,
    // yet no longer than it: a moving mean no longer than a run keeps the run's length at the
    // threshold midway. The longest such smoothing (the least noise) is taken when no shorter one
    // shows the tones apart.
    Decoded loose;
    bool looseFound = false;
    double element = 0.0;  // the first decoding's shortest element
    for (int smoothing = first; smoothing <= last && smoothing * smoothingRatio * 2 <= count; smoothing *= 2) {
        if (element > 0 && smoothing * longestSmoothingRatio > element)
            break;
        Decoded d;
        // The levels follow a fade over a few of the first decoding's elements, however long the smoothing.
        d.levels = levelsOf(modulation, burst, smoothing, sampleRate, element > 0 ? followElements * element : 0.0);
        d.decoding = decodeLines(d.levels.runs, differential ? LineCoding::Nrz : settings.coding, symbol);
        if (differential)
            toDifferentialBits(d.decoding);
        const bool symbols = d.decoding.coding == LineCoding::Nrz || d.decoding.coding == LineCoding::Manchester;
        const bool decoded = d.decoding.coding != LineCoding::None && !d.decoding.rows.empty()
                             && (rateGiven || shortestElement(d.decoding) >= (!longest ? smoothingRatio : symbols ? longestSmoothingRatio : longestPulseSmoothingRatio) * smoothing);
        if (element > 0 && !decoded)
            break;
        if (!decoded) {
            // Weak tones close together show apart only under a smoothing nearly as long as a run.
            if (modulation == Modulation::Fsk && longestRow(d.decoding) >= looseRowBits
                && shortestElement(d.decoding) >= smoothing && !partedByDips(d.levels.runs, d.decoding)) {
                loose = std::move(d);
                looseFound = true;
            }
            continue;
        }
        if (modulation != Modulation::Ook && partedByDips(d.levels.runs, d.decoding)) {
            if (!partedFound)
                parted = std::move(d);
            partedFound = true;
            continue;
        }
        if (!(element > 0))
            element = shortestElement(d.decoding);
        chosen = std::move(d);
        if (!longest || !symbols)
            break;
    }
    if (!(element > 0) && !partedFound && !looseFound)
        return result;
    if (!(element > 0))
        chosen = std::move(partedFound ? parted : loose);
    const KeyedLevels &levels = chosen.levels;
    const LineDecoding &decoding = chosen.decoding;
    result.coding = decoding.coding;
    result.rows = decoding.rows;
    result.deviationHz = levels.deviationHz;
    result.levelsStart = levels.first;
    result.levels = levels.runs;
    result.lowLevel = levels.low;
    result.highLevel = levels.high;
    result.bitSpans = decoding.spans;
    for (std::vector<BitSpan> &row : result.bitSpans)
        for (BitSpan &span : row)
            span.start += levels.first;
    const double perUs = sampleRate / 1e6;
    if (decoding.coding == LineCoding::Pwm || decoding.coding == LineCoding::Ppm) {
        result.shortUs = decoding.shortWidth / perUs;
        result.longUs = decoding.longWidth / perUs;
    } else {
        result.symbolRate = sampleRate / decoding.symbol;
    }
    return result;
}

} // namespace

Demodulation demodulate(const Complex32f *samples, qint64 count, double sampleRate, Modulation modulation,
                        const DemodSettings &settings, double elementSamples)
{
    if (settings.modulation != Modulation::Unknown)
        modulation = settings.modulation;
    // The classes tried share the envelope's running sums.
    SmoothedSignals burst(samples, count);
    if (modulation == Modulation::Ook || modulation == Modulation::Fsk || modulation == Modulation::Psk)
        return demodulateAs(modulation, burst, sampleRate, settings, elementSamples);
    Demodulation result;
    if (modulation == Modulation::Cw)
        return result;
    for (Modulation tried : {Modulation::Ook, Modulation::Fsk, Modulation::Psk}) {
        result = demodulateAs(tried, burst, sampleRate, settings, elementSamples);
        if (result.decoded())
            return result;
    }
    result.modulation = modulation;
    return result;
}

void shiftPlaces(Demodulation &d, qint64 offset)
{
    d.levelsStart += offset;
    for (std::vector<BitSpan> &row : d.bitSpans)
        for (BitSpan &span : row)
            span.start += offset;
}
