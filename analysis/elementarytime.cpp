#include "elementarytime.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double slack = 0.28;
constexpr double largestMultiple = 40.0;
constexpr double fittingShare = 0.9;
constexpr int largestDivisor = 6;

// The least-squares unit of the durations within largest multiples of unit that fit it (fit: how
// many); 0 when none does.
double fitted(const std::vector<double> &durations, double unit, double largest, size_t &fit)
{
    double dm = 0.0, mm = 0.0;
    fit = 0;
    for (double d : durations) {
        const double m = std::round(d / unit);
        if (m < 1 || m > largest || std::abs(d / unit - m) > slack)
            continue;
        dm += d * m;
        mm += m * m;
        ++fit;
    }
    return mm > 0.0 ? dm / mm : 0.0;
}

// The least-squares unit of the durations that fit unit; 0 when too few fit it. The first guess
// (the mean of the shortest durations) may be several per cent off: fitted at once to every
// multiple, the longest ones weigh most and draw the unit to where they fit a multiple off by one
// (eleven units read as twelve), pushing the middling ones out of the slack. So the short
// multiples settle the unit first, the longer ones let in as it firms up, and the share that fits
// is judged on the refined unit.
double refined(const std::vector<double> &durations, double unit)
{
    size_t fit = 0;
    for (double largest : {2.0, 4.0, 8.0, largestMultiple}) {
        for (int pass = 0; pass < 2; ++pass) {
            unit = fitted(durations, unit, largest, fit);
            if (!(unit > 0.0))
                return 0.0;
        }
    }
    fitted(durations, unit, largestMultiple, fit);
    return double(fit) < fittingShare * double(durations.size()) ? 0.0 : unit;
}

// The mean of the sorted durations near the one at rank (a rare glitch does not count); 0 when none.
double shortestNear(const std::vector<double> &sorted, size_t rank)
{
    const double shortish = sorted[rank];
    double sum = 0.0;
    int count = 0;
    for (double d : sorted) {
        if (d > 1.3 * shortish)
            break;
        if (d >= 0.7 * shortish) {
            sum += d;
            ++count;
        }
    }
    return count > 0 && sum > 0.0 ? sum / count : 0.0;
}

} // namespace

double elementaryTime(const std::vector<double> &durations, double minimum)
{
    const double none = std::numeric_limits<double>::quiet_NaN();
    if (durations.size() < 2)
        return none;
    std::vector<double> sorted = durations;
    std::sort(sorted.begin(), sorted.end());
    // The shortest durations that recur: those near the 5th percentile, divided by a few whole
    // numbers; or where noise shortened a few more of them (the first runs of a burst or of a
    // repeat, while the levels settle), those near the 10th or the 20th themselves.
    double tried = 0.0;
    for (size_t share : {20, 10, 5}) {
        const double shortest = shortestNear(sorted, sorted.size() / share);
        if (!(shortest > 0.0) || shortest == tried)
            continue;
        tried = shortest;
        for (int divisor = 1; divisor <= (share == 20 ? largestDivisor : 1); ++divisor) {
            const double unit = shortest / divisor;
            if (unit < minimum)
                break;
            const double fitted = refined(durations, unit);
            if (fitted >= minimum)
                return fitted;
        }
    }
    return none;
}
