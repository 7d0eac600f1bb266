#include "demodulation.h"

#include "keyedlevels.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int smoothingRatio = 4;     // symbol over smoothing, at least
constexpr int largestSmoothing = 4096;

KeyedLevels levelsOf(Modulation modulation, const Complex32f *samples, qint64 count, int smoothing, double sampleRate)
{
    switch (modulation) {
    case Modulation::Ook: return ookLevels(samples, count, smoothing);
    case Modulation::Fsk: return fskLevels(samples, count, smoothing, sampleRate);
    case Modulation::Psk: return pskLevels(samples, count, smoothing);
    default: return KeyedLevels();
    }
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

// Decoded with the given class: smoothing doubled from one sample until the decoding's shortest
// element spans several smoothing lengths (noise wants the longest, short symbols the shortest);
// frequency and phase keying go on while dips part the rows, back to the first such decoding
// when no longer smoothing does better.
Demodulation demodulateAs(Modulation modulation, const Complex32f *samples, qint64 count, double sampleRate,
                          const DemodSettings &settings)
{
    Demodulation result, parted;
    result.modulation = modulation;
    parted.modulation = modulation;
    const bool rateGiven = std::isfinite(settings.symbolRate) && settings.symbolRate > 0;
    const double symbol = rateGiven ? sampleRate / settings.symbolRate : LineDecoding::unknown;
    int first = 1, last = largestSmoothing;
    if (rateGiven)
        first = last = std::max(1, int(symbol / (2 * smoothingRatio)));
    for (int smoothing = first; smoothing <= last && smoothing * smoothingRatio * 2 <= count; smoothing *= 2) {
        const KeyedLevels levels = levelsOf(modulation, samples, count, smoothing, sampleRate);
        // Phase keying is read symbol by symbol (nrz) unless another coding is asked for.
        const bool differential = modulation == Modulation::Psk
                                  && (settings.coding == LineCoding::None || settings.coding == LineCoding::Nrz);
        LineDecoding decoding = decodeLines(levels.runs, differential ? LineCoding::Nrz : settings.coding, symbol);
        if (differential)
            toDifferentialBits(decoding);
        if (decoding.coding == LineCoding::None || decoding.rows.empty()
            || (!rateGiven && shortestElement(decoding) < smoothingRatio * smoothing))
            continue;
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
        if (modulation != Modulation::Ook && partedByDips(levels.runs, decoding)) {
            if (!parted.decoded())
                parted = result;
            result = Demodulation();
            result.modulation = modulation;
            continue;
        }
        return result;
    }
    return parted.decoded() ? parted : result;
}

} // namespace

Demodulation demodulate(const Complex32f *samples, qint64 count, double sampleRate, Modulation modulation,
                        const DemodSettings &settings)
{
    if (settings.modulation != Modulation::Unknown)
        modulation = settings.modulation;
    if (modulation == Modulation::Ook || modulation == Modulation::Fsk || modulation == Modulation::Psk)
        return demodulateAs(modulation, samples, count, sampleRate, settings);
    Demodulation result;
    if (modulation == Modulation::Cw)
        return result;
    for (Modulation tried : {Modulation::Ook, Modulation::Fsk, Modulation::Psk}) {
        result = demodulateAs(tried, samples, count, sampleRate, settings);
        if (result.decoded())
            return result;
    }
    result.modulation = modulation;
    return result;
}
