#include "symboltiming.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double elementSpread = 0.35;   // runs within ±35 % of the tenth percentile form the element
constexpr double multipleSlack = 0.25;   // a run within a quarter element of a whole multiple fits it
constexpr double fittingShare = 0.85;    // share of the runs that must fit for a symbol rate
constexpr int largestMultiple = 16;

} // namespace

std::vector<double> runLengths(const std::vector<float> &v, float threshold, float hysteresis)
{
    std::vector<double> runs;
    const qint64 n = qint64(v.size());
    if (n < 2)
        return runs;
    bool high = v[0] >= threshold;
    double lastCrossing = -1.0;  // none yet: the first run is cut by the start
    for (qint64 m = 1; m < n; ++m) {
        const bool switched = high ? v[size_t(m)] < threshold - hysteresis : v[size_t(m)] > threshold + hysteresis;
        if (!switched)
            continue;
        // The crossing of the threshold itself: between the last sample on the old side and the next.
        qint64 k = m;
        while (k > 1 && (high ? v[size_t(k - 1)] < threshold : v[size_t(k - 1)] >= threshold))
            --k;
        const double a = v[size_t(k - 1)];
        const double b = v[size_t(k)];
        const double crossing = double(k - 1) + (b != a ? (double(threshold) - a) / (b - a) : 0.5);
        if (lastCrossing >= 0.0)
            runs.push_back(crossing - lastCrossing);
        lastCrossing = crossing;
        high = !high;
    }
    return runs;
}

SymbolTiming symbolTiming(std::vector<double> runs)
{
    SymbolTiming timing;
    runs.erase(std::remove_if(runs.begin(), runs.end(), [](double r) { return !(r > 0.0); }), runs.end());
    if (runs.empty())
        return timing;
    std::vector<double> sorted = runs;
    std::sort(sorted.begin(), sorted.end());
    const double tenth = sorted[size_t(0.1 * double(sorted.size() - 1))];
    double sum = 0.0;
    int count = 0;
    for (double r : sorted) {
        if (std::abs(r - tenth) <= elementSpread * tenth) {
            sum += r;
            ++count;
        }
    }
    timing.element = sum / count;
    if (runs.size() < 2)
        return timing;

    double period = timing.element;
    for (int pass = 0; pass < 3; ++pass) {
        double rn = 0.0, nn = 0.0;
        qint64 fit = 0;
        for (double r : runs) {
            const double multiple = std::round(r / period);
            if (multiple < 1 || multiple > largestMultiple || std::abs(r / period - multiple) > multipleSlack)
                continue;
            rn += r * multiple;
            nn += multiple * multiple;
            ++fit;
        }
        if (double(fit) < fittingShare * double(runs.size()) || nn <= 0.0)
            return timing;
        period = rn / nn;
    }
    timing.symbol = period;
    return timing;
}
