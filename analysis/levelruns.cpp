#include "levelruns.h"

#include <algorithm>

std::vector<LevelRun> sliceLevels(const std::vector<float> &u, float hysteresis, const std::vector<char> *carrier)
{
    std::vector<LevelRun> runs;
    int level = -2;
    for (size_t n = 0; n < u.size(); ++n) {
        int next;
        if (carrier && !(*carrier)[n])
            next = LevelRun::NoCarrier;
        else if (level < 0)
            next = u[n] > 0.0f ? 1 : 0;
        else if (level == 1)
            next = u[n] < -hysteresis ? 0 : 1;
        else
            next = u[n] > hysteresis ? 1 : 0;
        if (next == level) {
            ++runs.back().samples;
        } else {
            runs.push_back(LevelRun{next, 1});
            level = next;
        }
    }
    return runs;
}

std::vector<LevelRun> mergeShortRuns(const std::vector<LevelRun> &runs, qint64 minimum)
{
    std::vector<LevelRun> merged;
    for (const LevelRun &run : runs) {
        if (!merged.empty() && (run.samples < minimum || run.level == merged.back().level)) {
            merged.back().samples += run.samples;
            continue;
        }
        // A short first run takes the level of the one after it.
        if (merged.size() == 1 && merged.back().samples < minimum) {
            merged.back() = LevelRun{run.level, merged.back().samples + run.samples};
            continue;
        }
        merged.push_back(run);
    }
    return merged;
}

qint64 trimRuns(std::vector<LevelRun> &runs, int below)
{
    while (!runs.empty() && runs.back().level <= below)
        runs.pop_back();
    size_t first = 0;
    qint64 dropped = 0;
    while (first < runs.size() && runs[first].level <= below)
        dropped += runs[first++].samples;
    runs.erase(runs.begin(), runs.begin() + qint64(first));
    return dropped;
}

void movingMean(std::vector<float> &v, int window)
{
    if (window <= 1 || v.empty())
        return;
    const qint64 n = qint64(v.size());
    std::vector<double> sum(size_t(n + 1), 0.0);
    for (qint64 k = 0; k < n; ++k)
        sum[size_t(k + 1)] = sum[size_t(k)] + v[size_t(k)];
    const qint64 half = window / 2;
    for (qint64 k = 0; k < n; ++k) {
        const qint64 a = std::max<qint64>(0, k - half);
        const qint64 b = std::min(n, k - half + window);
        v[size_t(k)] = float((sum[size_t(b)] - sum[size_t(a)]) / double(b - a));
    }
}
