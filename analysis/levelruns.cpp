/*
 * Turns a per-sample signal into runs of levels and tidies them. sliceLevels cuts the signal into
 * runs with hysteresis. mergeShortRuns and mergeGlitches fold runs under a minimum length into
 * their neighbours, and trimRuns strips low-level runs from both ends. movingMean smooths a signal
 * in place from running sums. The functions share no state: each returns new runs or edits only
 * its argument.
 */
#include "levelruns.h"

#include "runningmean.h"

#include <algorithm>
#include <set>
#include <utility>

std::vector<LevelRun> sliceLevels(const std::vector<float> &u, float hysteresis, const std::vector<char> *carrier)
{
    std::vector<LevelRun> runs;
    // A run's samples are counted at its end, not one by one in the list.
    int level = -2;
    size_t start = 0;
    for (size_t n = 0; n < u.size(); ++n) {
        int next;
        // With no level yet, or after NoCarrier, the bare sign decides; otherwise u must pass the
        // far side to flip: at level 1 with hysteresis 0.1, u = -0.05 stays 1.
        if (carrier && !(*carrier)[n])
            next = LevelRun::NoCarrier;
        else if (level < 0)
            next = u[n] > 0.0f ? 1 : 0;
        else if (level == 1)
            next = u[n] < -hysteresis ? 0 : 1;
        else
            next = u[n] > hysteresis ? 1 : 0;
        if (next != level) {
            // At n = 0 the change is from the sentinel, whose empty run is not kept.
            if (n > 0)
                runs.push_back(LevelRun{level, qint64(n - start)});
            level = next;
            start = n;
        }
    }
    if (!u.empty())
        runs.push_back(LevelRun{level, qint64(u.size() - start)});
    return runs;
}

std::vector<LevelRun> mergeShortRuns(const std::vector<LevelRun> &runs, qint64 minimum)
{
    std::vector<LevelRun> merged;
    for (const LevelRun &run : runs) {
        // The absorbing run keeps its own level: 1:50, 0:3, 1:40 with minimum 5 gives 1:53, then
        // 1:93.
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

std::vector<LevelRun> mergeGlitches(const std::vector<LevelRun> &runs, qint64 minimum)
{
    const size_t n = runs.size();
    const size_t none = size_t(-1);
    std::vector<LevelRun> r = runs;
    std::vector<size_t> prev(n), next(n);
    std::vector<char> alive(n, 1);
    // Ordered by samples then index, so begin() is the shortest short run, the earliest on ties;
    // NoCarrier runs never enter.
    std::set<std::pair<qint64, size_t>> shortest;
    for (size_t k = 0; k < n; ++k) {
        prev[k] = k ? k - 1 : none;
        next[k] = k + 1 < n ? k + 1 : none;
        if (r[k].samples < minimum && r[k].level != LevelRun::NoCarrier)
            shortest.insert({r[k].samples, k});
    }
    const auto unlink = [&](size_t k) {
        alive[k] = 0;
        if (prev[k] != none)
            next[prev[k]] = next[k];
        if (next[k] != none)
            prev[next[k]] = prev[k];
    };
    // Into `into` go the run k and, where of the same level, the run beyond k.
    const auto absorb = [&](size_t into, size_t k, size_t beyond) {
        // The key holds the old count, so the entry must go before the count changes.
        shortest.erase({r[into].samples, into});
        r[into].samples += r[k].samples;
        unlink(k);
        if (beyond != none && r[beyond].level == r[into].level) {
            shortest.erase({r[beyond].samples, beyond});
            r[into].samples += r[beyond].samples;
            unlink(beyond);
        }
        if (r[into].samples < minimum)
            shortest.insert({r[into].samples, into});
    };
    while (!shortest.empty()) {
        const size_t k = shortest.begin()->second;
        shortest.erase(shortest.begin());
        const size_t before = prev[k], after = next[k];
        // 1:40, 0:2, 1:30 with minimum 5 becomes 1:72; a run with no carrying neighbour stays
        // unmerged.
        if (before != none && r[before].level != LevelRun::NoCarrier)
            absorb(before, k, after);
        else if (after != none && r[after].level != LevelRun::NoCarrier)
            absorb(after, k, none);
    }
    std::vector<LevelRun> merged;
    for (size_t k = 0; k < n; ++k)
        if (alive[k])
            merged.push_back(r[k]);
    return merged;
}

qint64 trimRuns(std::vector<LevelRun> &runs, int below)
{
    // Only the leading runs dropped are counted in the result.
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
    meansFromSums(runningSums(v.data(), qint64(v.size())), window, v.data());
}
