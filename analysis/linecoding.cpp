#include "linecoding.h"

#include "editdistance.h"
#include "elementarytime.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double resetFactor = 8.0;     // a gap this many median gaps long ends a row
constexpr double resetSymbols = 20.0;   // in nrz or manchester, a gap longer than this many symbols ends a row
constexpr double clusterSpread = 0.25;  // values within ±25 % of their mean form one width
constexpr double clusterRatio = 1.4;    // two widths at least this far apart
constexpr double glitchShare = 0.1;     // of the median gap
constexpr double outlierShare = 0.15;   // of pulses or gaps that may be a sync, longer than the rest
constexpr double glitchWidth = 0.5;     // of the shorter pulse or gap: shorter runs are noise
constexpr double shortOutlierShare = 0.03; // of pulses or gaps that may be broken by noise, shorter than the rest
constexpr size_t maximumShortOutliers = 6;
constexpr double outlierRatio = 1.25;    // a sync is at least this much longer than the long width
constexpr double strayShare = 0.05;     // of pulses or gaps that may fit no width (noise split or merged them)
constexpr size_t splitsTried = 4;       // the largest leaps between sorted widths tried as their parting
constexpr double manchesterSlack = 0.02; // share of symbols without a transition in their middle
constexpr double repeatGapUnits = 6.0;  // a pause between repeats is at least this many units long,
constexpr double repeatGapRatio = 1.3;  // this much longer than every gap within the rows
constexpr double repeatGapMargin = 3.0; // and this many units longer
constexpr double repeatSlack = 0.05;    // share of bits in which repeats may differ
constexpr size_t freeGapPulses = 16;    // pwm with gaps of either width: pulses at least
constexpr double freeGapShare = 0.3;    // and either width this share of pulses and of gaps at least
constexpr size_t minimumRowBits = 8;   // pwm: bits between syncs or pauses, on average at least
constexpr double rowGapRatio = 1.5;     // pwm: a gap this much longer than any within a row ends it
constexpr double fitSlack = 0.08;       // runs closer to whole units than this (rms) show the edge bias
constexpr double maximumBias = 0.25;    // of a unit
constexpr double edgeFitSlack = 0.05;   // nrz, manchester: the unit fitted with the bias this near the plain one,
constexpr double nrzFitSlack = 0.15;    // its runs this close to whole units (rms; noisier than pulse widths)

// A run with where it begins among all the runs decoded.
struct PlacedRun : LevelRun
{
    qint64 at = 0;
    qint64 end() const { return at + samples; }
};
using Row = std::vector<PlacedRun>;
using Spans = std::vector<BitSpan>;

BitSpan spanOf(qint64 from, qint64 to) { return BitSpan{from, to - from}; }

struct Widths
{
    int count = 0;          // 1 or 2 widths; 0: neither
    double shorter = 0.0;
    double longer = 0.0;
};

double meanOf(const std::vector<double> &v, size_t a, size_t b)
{
    double sum = 0.0;
    for (size_t k = a; k < b; ++k)
        sum += v[k];
    return sum / double(b - a);
}

// Sorted values with their running sums, for the means of any stretch of them (the values are
// whole sample counts, so the sums are exact and a mean from them is the one summed in order),
// and each value's ratio to the one before.
struct SortedValues
{
    std::vector<double> v;
    std::vector<double> sums;
    std::vector<double> ratios;
    explicit SortedValues(std::vector<double> values) : v(std::move(values)), sums(v.size() + 1, 0.0), ratios(v.size(), 0.0)
    {
        std::sort(v.begin(), v.end());
        for (size_t k = 0; k < v.size(); ++k)
            sums[k + 1] = sums[k] + v[k];
        for (size_t k = 1; k < v.size(); ++k)
            ratios[k] = v[k] / v[k - 1];
    }
    double mean(size_t a, size_t b) const { return (sums[b] - sums[a]) / double(b - a); }
    bool within(size_t a, size_t b, double m) const
    {
        return std::abs(v[a] - m) <= clusterSpread * m && std::abs(v[b - 1] - m) <= clusterSpread * m;
    }
};

// One width, two, or neither (wanted: 1 or 2 only, 0 either) of the values [a, b), split at
// their largest ratio (split).
Widths strictWidths(const SortedValues &s, size_t a, size_t b, size_t split, int wanted)
{
    Widths widths;
    // Two widths apart first: 2 and 3 lie within a quarter of their mean 2.5, yet are two.
    if (b - a >= 2) {
        const double lower = s.mean(a, split), upper = s.mean(split, b);
        if (s.within(a, split, lower) && s.within(split, b, upper) && upper >= clusterRatio * lower) {
            if (wanted == 1)
                return widths;
            widths.count = 2;
            widths.shorter = lower;
            widths.longer = upper;
            return widths;
        }
    }
    const double mean = s.mean(a, b);
    if (wanted != 2 && s.within(a, b, mean)) {
        widths.count = 1;
        widths.shorter = widths.longer = mean;
    }
    return widths;
}

// The values of the sorted v[a, b) within ±clusterSpread of width: an interval of them, found by
// halving (the lists of noisy bursts run to thousands, and are searched for every prefix).
std::pair<size_t, size_t> nearRange(const std::vector<double> &v, size_t a, size_t b, double width)
{
    const auto near = [width](double x) { return std::abs(x - width) <= clusterSpread * width; };
    const auto first = v.begin();
    const auto lo = std::partition_point(first + qint64(a), first + qint64(b), [&](double x) { return x < width && !near(x); });
    const auto hi = std::partition_point(lo, first + qint64(b), [&](double x) { return x <= width || near(x); });
    return {size_t(lo - first), size_t(hi - first)};
}

// The width of the sorted values v[a, b): the mean of those within ±clusterSpread of their median.
double clusterMean(const SortedValues &s, size_t a, size_t b)
{
    const auto near = nearRange(s.v, a, b, s.v[(a + b) / 2]);
    return s.mean(near.first, near.second);
}

// How many of v[a, b) lie beyond ±clusterSpread of their width (strays: runs that noise split or merged).
size_t straysOf(const SortedValues &s, size_t a, size_t b, double width)
{
    const auto near = nearRange(s.v, a, b, width);
    return (b - a) - (near.second - near.first);
}

// One width, two, or neither (wanted: 1 or 2 only, 0 either) of the first n sorted values, with
// at most `strays` of them fitting neither: the values split where they leap most (a stray beside
// a width may leap further than the widths apart, so the few largest leaps are tried). splits:
// room for the leaps, kept between calls.
Widths widthsWithStrays(const SortedValues &s, size_t n, int wanted, size_t strays, std::vector<size_t> &splits)
{
    Widths widths;
    if (n == 0)
        return widths;
    // Two widths apart first: 2 and 3 lie within a quarter of their mean 2.5, yet are two.
    if (n >= 2 && wanted != 1) {
        splits.resize(n - 1);
        for (size_t k = 1; k < n; ++k)
            splits[k - 1] = k;
        const size_t tried = std::min<size_t>(splits.size(), splitsTried);
        std::partial_sort(splits.begin(), splits.begin() + qint64(tried), splits.end(),
                          [&](size_t x, size_t y) { return s.ratios[x] > s.ratios[y]; });
        size_t fewest = strays + 1;
        for (size_t t = 0; t < tried; ++t) {
            const size_t split = splits[t];
            const double a = clusterMean(s, 0, split), b = clusterMean(s, split, n);
            if (b < clusterRatio * a)
                continue;
            const size_t misfits = straysOf(s, 0, split, a) + straysOf(s, split, n, b);
            if (misfits < fewest) {
                fewest = misfits;
                widths.count = 2;
                widths.shorter = a;
                widths.longer = b;
            }
        }
        if (widths.count == 2)
            return widths;
    }
    const double mean = clusterMean(s, 0, n);
    if (wanted != 2 && straysOf(s, 0, n, mean) <= strays) {
        widths.count = 1;
        widths.shorter = widths.longer = mean;
    }
    return widths;
}

// The widths of most of the sorted values (wanted: as one or two widths only, 0 either): a few
// far longer ones left out, and a few anywhere that fit no width (a gap between the two widths
// that noise split or merged, which no trimming at either end leaves out).
Widths widthsPastStrays(const SortedValues &s, int wanted, std::vector<size_t> &splits)
{
    const std::vector<double> &v = s.v;
    const size_t most = size_t(std::ceil((1.0 - outlierShare) * double(v.size())));
    // Strays and the longer ones left out together no more than outlierShare of all.
    const size_t strays = size_t(strayShare * double(v.size()));
    for (size_t kept = v.size(); kept >= std::max<size_t>(1, most); --kept) {
        const size_t allowed = std::min(strays, kept - most);
        const Widths widths = widthsWithStrays(s, kept, wanted, allowed, splits);
        if (widths.count > 0 && (kept == v.size() || v[kept] > outlierRatio * widths.longer))
            return widths;
    }
    return Widths();
}

// The widths of most of the values (wanted: as one or two widths only, 0 either): a few far
// longer ones (a sync, a delimiter, a pause between repeats) left out, and where that is not
// enough, a very few far shorter ones too (a pulse or a gap broken by noise).
Widths widthsOf(std::vector<double> values, int wanted = 0)
{
    if (values.empty())
        return Widths();
    const SortedValues s(values);
    const size_t n = s.v.size();
    // Every value kept but a few strays first: fewer values left out than syncs cut from the end.
    std::vector<size_t> splits;
    const Widths whole = widthsWithStrays(s, n, wanted, size_t(strayShare * double(n)), splits);
    if (whole.count > 0)
        return whole;
    const size_t most = std::max<size_t>(1, size_t(std::ceil((1.0 - outlierShare) * double(n))));
    // A pulse broken in two makes two short values (or periods); a handful of values, none.
    const size_t shortOutliers = n < 16 ? 0 : std::min<size_t>(maximumShortOutliers, std::max<size_t>(2, size_t(shortOutlierShare * double(n))));
    std::vector<size_t> split(n + 1, 0);  // the largest ratio's place among [low, end)
    for (size_t low = 0; low <= shortOutliers && low < n; ++low) {
        size_t best = low + 1;
        for (size_t k = low + 1; k < n; ++k) {
            if (s.v[k] / s.v[k - 1] > s.v[best] / s.v[best - 1])
                best = k;
            split[k + 1] = best;
        }
        for (size_t kept = n; kept >= most && kept > low; --kept) {
            const Widths widths = strictWidths(s, low, kept, split[kept], wanted);
            if (widths.count > 0 && (kept == n || s.v[kept] > outlierRatio * widths.longer)
                && (low == 0 || s.v[low - 1] * outlierRatio < widths.shorter))
                return widths;
        }
    }
    return widthsPastStrays(s, wanted, splits);
}

// The two widths as given by force: split midway between the extremes.
Widths forcedWidths(std::vector<double> v)
{
    Widths widths;
    if (v.empty())
        return widths;
    const auto range = std::minmax_element(v.begin(), v.end());
    const double middle = 0.5 * (*range.first + *range.second);
    std::vector<double> low, high;
    for (double x : v)
        (x < middle ? low : high).push_back(x);
    widths.count = 2;
    widths.shorter = low.empty() ? *range.first : meanOf(low, 0, low.size());
    widths.longer = high.empty() ? *range.second : meanOf(high, 0, high.size());
    return widths;
}

// Resets: gaps many times the median gap (not the median run: the gaps of ppm are many pulses long).
double resetOf(const std::vector<LevelRun> &runs)
{
    std::vector<double> gaps, all;
    for (const LevelRun &run : runs) {
        if (run.level >= 0)
            all.push_back(double(run.samples));
        if (run.level == 0)
            gaps.push_back(double(run.samples));
    }
    std::vector<double> &durations = gaps.empty() ? all : gaps;
    if (durations.empty())
        return 0.0;
    std::nth_element(durations.begin(), durations.begin() + qint64(durations.size() / 2), durations.end());
    return resetFactor * durations[durations.size() / 2];
}

std::vector<Row> rowsOf(const std::vector<LevelRun> &runs, double reset)
{
    std::vector<Row> rows(1);
    qint64 at = 0;
    for (const LevelRun &run : runs) {
        at += run.samples;
        if (run.level == LevelRun::NoCarrier || (run.level == 0 && double(run.samples) > reset)) {
            if (!rows.back().empty())
                rows.emplace_back();
            continue;
        }
        rows.back().push_back(PlacedRun{run, at - run.samples});
    }
    if (rows.back().empty())
        rows.pop_back();
    return rows;
}

std::string halvesOf(const Row &row, double unit, Spans *spans);

// Every row the same bits as the first but for a few that noise changed, split or merged (a
// glitch adds two runs yet changes one bit).
bool areRepeats(const std::vector<Row> &rows, double unit)
{
    if (rows.size() < 2)
        return false;
    const std::string first = halvesOf(rows.front(), unit, nullptr);
    for (const Row &row : rows) {
        const std::string bits = halvesOf(row, unit, nullptr);
        const double allowed = repeatSlack * double(std::max(bits.size(), first.size()));
        if (std::abs(double(bits.size()) - double(first.size())) > allowed || double(editDistance(bits, first)) > allowed)
            return false;
    }
    return true;
}

// A row sent again after a pause shorter than resetSymbols (yet longer than any gap within it):
// the pause ends the row when it is clearly the longest gap and cuts the runs into repeats. A
// long run of zeros inside a row cuts it into pieces that differ, so it stays whole.
double resetOfRepeats(const std::vector<LevelRun> &runs, double unit)
{
    const double longest = resetSymbols * unit;
    std::vector<double> gaps;
    for (const LevelRun &run : runs)
        if (run.level == 0 && double(run.samples) <= longest)
            gaps.push_back(double(run.samples));
    std::sort(gaps.rbegin(), gaps.rend());
    for (size_t k = 0; k + 1 < gaps.size() && gaps[k] >= repeatGapUnits * unit; ++k) {
        const double upper = gaps[k], lower = gaps[k + 1];
        if (upper < repeatGapRatio * lower || upper - lower < repeatGapMargin * unit)
            continue;
        const double reset = 0.5 * (upper + lower);
        if (areRepeats(rowsOf(runs, reset), unit))
            return reset;
    }
    return longest;
}

std::vector<double> durationsOf(const std::vector<Row> &rows)
{
    std::vector<double> durations;
    for (const Row &row : rows)
        for (const PlacedRun &run : row)
            durations.push_back(double(run.samples));
    return durations;
}

std::vector<PlacedRun> placedRunsOf(const std::vector<Row> &rows)
{
    std::vector<PlacedRun> runs;
    for (const Row &row : rows)
        runs.insert(runs.end(), row.begin(), row.end());
    return runs;
}

// Whole units in a run; a run shorter than half of one (the onset of a carrier, a glitch) holds none.
int unitsOf(qint64 samples, double unit) { return int(std::lround(double(samples) / unit)); }

// The units of a row, with where each lies when spans is given: a run's length shared evenly.
std::string halvesOf(const Row &row, double unit, Spans *spans = nullptr)
{
    std::string halves;
    for (const PlacedRun &run : row) {
        const int units = std::min(unitsOf(run.samples, unit), 64);
        halves.append(size_t(units), run.level ? '1' : '0');
        if (spans)
            for (int k = 0; k < units; ++k)
                spans->push_back(spanOf(run.at + run.samples * k / units, run.at + run.samples * (k + 1) / units));
    }
    return halves;
}

// Manchester bits of a row's half symbols, aligned so that the most symbols change in their
// middle (the burst may begin with the silent half of its first symbol); violations counts those
// that do not.
std::string manchesterBits(const Row &row, double unit, int &violations, int &symbols, Spans *spans = nullptr)
{
    Spans halfSpans;
    const std::string halves = halvesOf(row, unit, &halfSpans);
    if (halves.empty())
        return std::string();
    std::string best;
    int bestViolations = -1;
    const qint64 length = qint64(std::lround(unit));
    for (int lead = 0; lead < 2; ++lead) {
        std::string h = halves;
        Spans where = halfSpans;
        if (lead) {
            h.insert(h.begin(), h.front() == '1' ? '0' : '1');
            where.insert(where.begin(), spanOf(where.front().start - length, where.front().start));
        }
        if (h.size() % 2) {
            h.push_back(h.back() == '1' ? '0' : '1');
            const qint64 end = where.back().start + where.back().samples;
            where.push_back(spanOf(end, end + length));
        }
        std::string bits;
        Spans bitSpans;
        int bad = 0;
        for (size_t k = 0; k + 1 < h.size(); k += 2) {
            if (h[k] == h[k + 1]) {
                ++bad;
            } else {
                bits.push_back(h[k + 1]);
                bitSpans.push_back(spanOf(where[k].start, where[k + 1].start + where[k + 1].samples));
            }
        }
        if (bestViolations < 0 || bad < bestViolations) {
            best = bits;
            bestViolations = bad;
            if (spans)
                spans->swap(bitSpans);
        }
    }
    violations += bestViolations;
    symbols += int(best.size()) + bestViolations;
    return best;
}

std::string nrzBits(const Row &row, double unit, Spans *spans)
{
    return halvesOf(row, unit, spans);
}

bool looksManchester(const std::vector<Row> &rows, double unit)
{
    bool halves = false, wholes = false;
    for (const Row &row : rows)
        for (const PlacedRun &run : row) {
            const int m = unitsOf(run.samples, unit);
            if (m > 2)
                return false;
            if (m == 0)
                continue;
            (m == 1 ? halves : wholes) = true;
        }
    if (!halves || !wholes)
        return false;
    int violations = 0, symbols = 0;
    for (const Row &row : rows)
        manchesterBits(row, unit, violations, symbols);
    return symbols >= 2 && double(violations) <= manchesterSlack * double(symbols);
}

// Manchester read from rows that hold too few bits for a row of data (fewer than an nrz reading
// of the same runs would hold, at least minimumRowBits): a short nrz row of single and double
// runs is also valid Manchester of half as many bits, and a row that short is the less likely.
bool tooShortForManchester(const std::vector<Row> &rows, double unit)
{
    size_t longest = 0, longestNrz = 0;
    for (const Row &row : rows) {
        int violations = 0, symbols = 0;
        longest = std::max(longest, manchesterBits(row, unit, violations, symbols).size());
        longestNrz = std::max(longestNrz, halvesOf(row, unit).size());
    }
    return longest < minimumRowBits && longestNrz >= minimumRowBits;
}

struct Pulses
{
    std::vector<double> pulses, gaps, periods;
};

// Pulses (level 1) and the gaps between them within each row.
Pulses pulsesOf(const std::vector<Row> &rows)
{
    Pulses p;
    for (const Row &row : rows)
        for (size_t k = 0; k < row.size(); ++k) {
            if (row[k].level != 1)
                continue;
            p.pulses.push_back(double(row[k].samples));
            if (k + 2 < row.size() && row[k + 1].level == 0) {
                p.gaps.push_back(double(row[k + 1].samples));
                p.periods.push_back(double(row[k].samples + row[k + 1].samples));
            }
        }
    return p;
}

size_t countAbove(const std::vector<double> &v, double limit)
{
    return size_t(std::count_if(v.begin(), v.end(), [&](double x) { return x > limit; }));
}

// The gap or the period that pulse widths keep (the one fewer runs break), and how many of the
// gaps or periods are longer (syncs, pauses between repeats).
struct Keeping
{
    double longestGap = 0.0;  // the longest gap within a row; 0: they keep neither
    size_t breaks = 0;
};

Keeping keepingOf(const Pulses &p, double shortPulse)
{
    Keeping keeping;
    for (const std::vector<double> *v : {&p.gaps, &p.periods}) {
        const Widths one = widthsOf(*v, 1);
        if (one.count != 1)
            continue;
        const size_t breaks = countAbove(*v, outlierRatio * one.longer);
        if (keeping.longestGap > 0 && breaks >= keeping.breaks)
            continue;
        keeping.longestGap = v == &p.gaps ? one.longer : one.longer - shortPulse;
        keeping.breaks = breaks;
    }
    return keeping;
}

// Pulse widths keyed with one gap or one period: the few longer gaps or periods part rows of
// several bits each, not the bits of one row (as the whole-symbol gaps of Manchester would).
bool keepsGapOrPeriod(const Pulses &p, double shortPulse)
{
    const Keeping keeping = keepingOf(p, shortPulse);
    return keeping.longestGap > 0 && keeping.breaks * minimumRowBits <= p.pulses.size();
}

// Pulses of two widths, gaps of the same two, either width common in both (as bits are, unlike
// the runs of an nrz preamble) and every run one of them but a few far longer ones (syncs, one
// in eight pulses at most): a pulse-width code whose gaps vary (Manchester, with such runs too,
// aside). An nrz row of as many pulses would hold runs of other lengths.
bool looksPulseWidthWithFreeGaps(const Pulses &p)
{
    if (p.pulses.size() < freeGapPulses)
        return false;
    const Widths pulses = widthsOf(p.pulses, 2), gaps = widthsOf(p.gaps, 2);
    const auto near = [](double x, double width) { return std::abs(x - width) <= clusterSpread * width; };
    if (pulses.count != 2 || gaps.count != 2 || !near(gaps.shorter, pulses.shorter) || !near(gaps.longer, pulses.longer))
        return false;
    const double middle = 0.5 * (pulses.shorter + pulses.longer);
    for (const std::vector<double> *v : {&p.pulses, &p.gaps}) {
        const double longShare = double(countAbove(*v, middle) - countAbove(*v, outlierRatio * pulses.longer)) / double(v->size());
        if (longShare < freeGapShare || longShare > 1.0 - freeGapShare)
            return false;
    }
    size_t syncs = 0;
    for (const std::vector<double> *v : {&p.pulses, &p.gaps})
        for (double x : *v) {
            if (x > outlierRatio * pulses.longer)
                ++syncs;
            else if (!near(x, x < middle ? pulses.shorter : pulses.longer))
                return false;
        }
    return syncs * minimumRowBits <= p.pulses.size();
}

// The edge bias of the slicer (a threshold off the middle of the edges lengthens every gap and
// shortens every pulse by as much) and the unit, fitted by least squares to runs that are whole
// numbers of one unit: a pulse lasts m·unit − bias, a gap m·unit + bias. The multiples come from
// the pulses' and the gaps' own elementary times (each free of the bias within its level). None
// when the runs are no such multiples.
struct EdgeFit
{
    double unit = 0.0;  // 0: no fit
    double bias = 0.0;
};

EdgeFit edgeFit(const std::vector<PlacedRun> &runs, double slack = fitSlack)
{
    std::vector<double> levels[2];
    for (const PlacedRun &run : runs)
        levels[run.level == 1].push_back(double(run.samples));
    const double gapUnit = elementaryTime(levels[0]), pulseUnit = elementaryTime(levels[1]);
    if (!(gapUnit > 0) || !(pulseUnit > 0))
        return EdgeFit();
    const double unit = std::min(gapUnit, pulseUnit);
    // Normal equations of d = m·unit − s·bias (s: 1 for a pulse, −1 for a gap).
    double mm = 0, ms = 0, ss = 0, md = 0, sd = 0;
    std::vector<double> multiples;
    for (const PlacedRun &run : runs) {
        const bool pulse = run.level == 1;
        const double own = pulse ? pulseUnit : gapUnit;
        const double m = std::round(double(run.samples) / own) * std::round(own / unit);
        const double s = pulse ? 1.0 : -1.0, d = double(run.samples);
        multiples.push_back(m);
        mm += m * m, ms += m * s, ss += s * s, md += m * d, sd += s * d;
    }
    const double det = ms * ms - mm * ss;
    if (!(std::abs(det) > 0))
        return EdgeFit();
    const double fitted = (ms * sd - md * ss) / det;
    const double bias = (mm * sd - ms * md) / det;
    // Only where the runs are such multiples closely, and the bias a small part of a unit.
    double squares = 0;
    for (size_t k = 0; k < runs.size(); ++k) {
        const double s = runs[k].level == 1 ? 1.0 : -1.0;
        const double residual = double(runs[k].samples) - multiples[k] * fitted + s * bias;
        squares += residual * residual;
    }
    const bool fits = fitted > 0 && std::sqrt(squares / double(runs.size())) < slack * fitted;
    return fits && std::abs(bias) < maximumBias * fitted ? EdgeFit{fitted, bias} : EdgeFit();
}

// Pulse-width or pulse-position bits of the rows: a keyed width far longer than the long one (a
// sync), or a gap far longer than any within a row, ends a row. The widths are the means of
// each, less the slicer's edge bias.
LineDecoding pulseDecoding(const std::vector<Row> &rows, const Pulses &p, LineCoding coding);

// The same after runs shorter than half the shorter pulse or gap are merged away: a pulse broken
// by a dip of noise is one pulse.
LineDecoding pulseDecoding(const std::vector<LevelRun> &runs, double reset, const std::vector<Row> &rows, const Pulses &p,
                           LineCoding coding)
{
    const Widths pulses = widthsOf(p.pulses), gaps = widthsOf(p.gaps);
    const double shortest = std::min(pulses.count ? pulses.shorter : HUGE_VAL, gaps.count ? gaps.shorter : HUGE_VAL);
    if (std::isfinite(shortest)) {
        const std::vector<LevelRun> whole = mergeGlitches(runs, qint64(glitchWidth * shortest));
        if (whole.size() != runs.size()) {
            const std::vector<Row> wholeRows = rowsOf(whole, reset);
            return pulseDecoding(wholeRows, pulsesOf(wholeRows), coding);
        }
    }
    return pulseDecoding(rows, p, coding);
}

LineDecoding pulseDecoding(const std::vector<Row> &rows, const Pulses &p, LineCoding coding)
{
    LineDecoding decoding;
    const bool pwm = coding == LineCoding::Pwm;
    const std::vector<double> &keyed = pwm ? p.pulses : p.gaps;
    Widths widths = widthsOf(keyed, 2);
    if (widths.count != 2)
        widths = forcedWidths(keyed);
    if (widths.count != 2)
        return decoding;
    const double middle = 0.5 * (widths.shorter + widths.longer);
    const double sync = outlierRatio * widths.longer;
    const double pwmGap = pwm ? keepingOf(p, widths.shorter).longestGap : 0.0;
    double rowEnd = pwmGap > 0 ? rowGapRatio * pwmGap : std::numeric_limits<double>::infinity();
    // Gaps of two widths: one far longer than the long gap is a sync, as a pulse would be.
    const Widths gaps = pwm && !(pwmGap > 0) ? widthsOf(p.gaps, 2) : Widths();
    if (gaps.count == 2)
        rowEnd = outlierRatio * gaps.longer;
    double sums[2] = {0, 0};
    int counts[2] = {0, 0};
    std::vector<PlacedRun> within;
    for (const Row &row : rows) {
        std::string bits;
        Spans spans;
        auto endRow = [&] {
            if (!bits.empty()) {
                decoding.rows.push_back(bits);
                decoding.spans.push_back(spans);
            }
            bits.clear();
            spans.clear();
        };
        for (size_t k = 0; k < row.size(); ++k) {
            const double width = double(row[k].samples);
            if (pwm && row[k].level == 0 && width > rowEnd) {
                endRow();
                continue;
            }
            const bool keyedRun = pwm ? row[k].level == 1 : row[k].level == 0 && k > 0 && k + 1 < row.size();
            if (!keyedRun) {
                if (k + 1 < row.size())
                    within.push_back(row[k]);
                continue;
            }
            if (width > sync) {
                endRow();
                continue;
            }
            within.push_back(row[k]);
            const bool isShort = width < middle;
            sums[isShort ? 0 : 1] += width;
            ++counts[isShort ? 0 : 1];
            bits.push_back(isShort == pwm ? '1' : '0');
            // A bit is a pulse with the gap after it (pwm), or a gap with the pulse before it (ppm).
            if (pwm)
                spans.push_back(spanOf(row[k].at, k + 1 < row.size() && row[k + 1].level == 0 ? row[k + 1].end() : row[k].end()));
            else
                spans.push_back(spanOf(row[k - 1].at, row[k].end()));
        }
        endRow();
    }
    if (decoding.rows.empty())
        return decoding;
    // Keyed pulses are measured short by the bias, keyed gaps long; where the runs are whole units,
    // each width is its whole number of the unit fitted over every run of the burst.
    const EdgeFit fit = edgeFit(within);
    const double bias = (pwm ? 1.0 : -1.0) * fit.bias;
    decoding.coding = coding;
    decoding.shortWidth = (counts[0] ? sums[0] / counts[0] : widths.shorter) + bias;
    decoding.longWidth = (counts[1] ? sums[1] / counts[1] : widths.longer) + bias;
    const double shortUnits = std::round(decoding.shortWidth / std::max(fit.unit, 1e-9));
    const double longUnits = std::round(decoding.longWidth / std::max(fit.unit, 1e-9));
    if (fit.unit > 0 && shortUnits >= 1 && longUnits > shortUnits) {
        decoding.shortWidth = shortUnits * fit.unit;
        decoding.longWidth = longUnits * fit.unit;
    }
    return decoding;
}

} // namespace

QString lineCodingName(LineCoding coding)
{
    switch (coding) {
    case LineCoding::Nrz: return QStringLiteral("nrz");
    case LineCoding::Manchester: return QStringLiteral("manchester");
    case LineCoding::Pwm: return QStringLiteral("pwm");
    case LineCoding::Ppm: return QStringLiteral("ppm");
    case LineCoding::None: break;
    }
    return QString();
}

LineCoding lineCodingNamed(const QString &name)
{
    for (LineCoding coding : {LineCoding::Nrz, LineCoding::Manchester, LineCoding::Pwm, LineCoding::Ppm})
        if (name == lineCodingName(coding))
            return coding;
    return LineCoding::None;
}

LineDecoding decodeLines(const std::vector<LevelRun> &keyedRuns, LineCoding coding, double symbol)
{
    LineDecoding decoding;
    // Glitches of noise, a tenth of the median gap, are no symbols of their own.
    const std::vector<LevelRun> runs = mergeShortRuns(keyedRuns, qint64(glitchShare * resetOf(keyedRuns) / resetFactor));
    const double reset = resetOf(runs);
    std::vector<Row> rows = rowsOf(runs, reset);
    if (rows.empty())
        return decoding;
    const Pulses p = pulsesOf(rows);

    if (coding == LineCoding::Pwm || coding == LineCoding::Ppm)
        return pulseDecoding(runs, reset, rows, p, coding);

    const bool symbolGiven = std::isfinite(symbol) && symbol > 0;
    double unit = symbolGiven ? (coding == LineCoding::Nrz ? symbol : 0.5 * symbol) : elementaryTime(durationsOf(rows));
    std::vector<Row> symbolRows;
    if (unit > 0) {
        // Symbols of one level in a row (a byte of zeros) are no reset; a pause between repeats is.
        symbolRows = rowsOf(runs, resetOfRepeats(runs, unit));
        // Refined over the runs of the rows as they now are, the long runs weighing in.
        const double refined = symbolGiven ? 0.0 : elementaryTime(durationsOf(symbolRows));
        if (refined > 0)
            unit = refined;
        // Pulses sliced short and gaps long by one bias lean that unit towards the level holding
        // more units; fitted with the bias, the unit is free of it.
        const EdgeFit fit = symbolGiven ? EdgeFit() : edgeFit(placedRunsOf(symbolRows), nrzFitSlack);
        if (fit.unit > 0 && std::abs(fit.unit - unit) < edgeFitSlack * unit)
            unit = fit.unit;
    }
    // Manchester first: its halves and wholes also make two pulse widths with mostly one gap, yet
    // a transition in the middle of every symbol is what pulse widths or positions hardly keep.
    const bool manchester = coding == LineCoding::None && unit > 0 && looksManchester(symbolRows, unit)
                            && !tooShortForManchester(symbolRows, unit);
    if (coding == LineCoding::None && !manchester && p.pulses.size() >= 3) {
        const Widths pulses = widthsOf(p.pulses, 2);
        LineCoding found = LineCoding::None;
        if (pulses.count == 2 && keepsGapOrPeriod(p, pulses.shorter))
            found = LineCoding::Pwm;
        else if (widthsOf(p.pulses, 1).count == 1 && widthsOf(p.gaps, 2).count == 2)
            found = LineCoding::Ppm;
        else if (looksPulseWidthWithFreeGaps(p))
            found = LineCoding::Pwm;
        // Widths that only cut the runs into scraps of a few bits are no such code (an nrz row
        // of single gaps and a few longer pulses looks like pulse widths).
        if (found != LineCoding::None) {
            const LineDecoding pulsed = pulseDecoding(runs, reset, rows, p, found);
            size_t bits = 0;
            for (const std::string &row : pulsed.rows)
                bits += row.size();
            if (!pulsed.rows.empty() && bits >= minimumRowBits * pulsed.rows.size())
                return pulsed;
        }
    }
    if (!(unit > 0))
        return decoding;
    rows = symbolRows;
    if (coding == LineCoding::None) {
        if (manchester)
            coding = LineCoding::Manchester;
        else if (symbolGiven)
            coding = LineCoding::Nrz, unit = symbol;
        else
            coding = LineCoding::Nrz;
    }
    int violations = 0, symbols = 0;
    size_t longest = 0;
    for (const Row &row : rows) {
        Spans spans;
        const std::string bits = coding == LineCoding::Manchester ? manchesterBits(row, unit, violations, symbols, &spans)
                                                                  : nrzBits(row, unit, &spans);
        longest = std::max(longest, bits.size());
        if (!bits.empty()) {
            decoding.rows.push_back(bits);
            decoding.spans.push_back(spans);
        }
    }
    // A burst too short for two symbols in one row says nothing of its coding.
    if (longest < 2) {
        decoding.rows.clear();
        decoding.spans.clear();
        return decoding;
    }
    decoding.coding = coding;
    decoding.symbol = coding == LineCoding::Manchester ? 2 * unit : unit;
    return decoding;
}

std::string bitsToHex(const std::string &bits)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (size_t k = 0; k < bits.size(); k += 4) {
        int value = 0;
        for (size_t b = k; b < k + 4; ++b)
            value = 2 * value + (b < bits.size() && bits[b] == '1');
        hex.push_back(digits[value]);
    }
    return hex;
}
