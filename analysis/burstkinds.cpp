#include "burstkinds.h"

#include <QMap>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>

namespace {

// Tolerances about a kind's medians. A device keeps its rate within a fraction of a percent and
// its length within a few (pulse-width codings lengthen with their ones); its carrier drifts by a
// few hundred hertz, and two-tone bursts move their centre with the balance of their bits. Bits
// are compared only between bursts decoded with the same coding.
constexpr double centreFloorHz = 2000.0;
constexpr double centreShareOfBand = 0.08;
constexpr double durationLog = 0.08;
constexpr double rateLog = 0.06;
constexpr double bitsShare = 0.025;
constexpr double bitsFloor = 2.0;
constexpr double sameRowsDisagreement = 0.2;
// Below this SNR in its band a burst's bits are read exactly about half the time or less (on-off
// keying 42 %, frequency keying 63 % at 8-12 dB) and its rows are often split, run together or
// lost: its bits and the rate they were read at are not compared.
constexpr double reliableSnrDb = 12.0;
// Kinds this small are strays when a larger kind shares their channel.
constexpr int strayBursts = 2;
// Kinds the first pass split are joined when they fit these tolerances scaled by this.
constexpr double joinScale = 2.0;

bool known(double value)
{
    return std::isfinite(value) && value > 0;
}

// What a kind is compared by: a burst's own values, or a kind's medians.
struct Profile
{
    Modulation modulation = Modulation::Unknown;
    double centre = 0;
    double bandwidth = 0;     // 0 when unknown
    double logDuration = 0;
    bool hasRate = false;
    double logRate = 0;
    bool hasMeasuredRate = false;
    double logMeasuredRate = 0;
    LineCoding coding = LineCoding::None;
    int bits = 0;
    const std::string *row = nullptr;
};

// Bits read from a burst whose class was left undecided are as unsure as a weak burst's.
bool readSurely(const KindFeatures &f)
{
    return !(f.snrDb < reliableSnrDb) && f.modulation != Modulation::Unknown;
}

bool bitsReliable(const KindFeatures &f)
{
    return f.bits > 0 && readSurely(f);
}

Profile profileOf(const KindFeatures &f)
{
    Profile p;
    p.modulation = f.modulation;
    p.centre = std::isfinite(f.centreHz) ? f.centreHz : 0.0;
    p.bandwidth = known(f.bandwidthHz) ? f.bandwidthHz : 0.0;
    p.logDuration = std::log(std::max(f.durationS, 1e-9));
    const double rate = readSurely(f) ? f.rate : f.measuredRate;
    p.hasRate = known(rate);
    p.logRate = p.hasRate ? std::log(rate) : 0.0;
    p.hasMeasuredRate = known(f.measuredRate);
    p.logMeasuredRate = p.hasMeasuredRate ? std::log(f.measuredRate) : 0.0;
    if (bitsReliable(f)) {
        p.coding = f.coding;
        p.bits = f.bits;
        p.row = &f.row;
    }
    return p;
}

double median(std::vector<double> &values)
{
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

struct Kind
{
    QVector<int> members;  // in burst order
    Profile profile;
};

// The kind's medians, its coding the one most of its decoded bursts have, its bits and row those
// of its first burst decoded that way with the median count.
Profile medianProfile(const QVector<KindFeatures> &features, const QVector<int> &members)
{
    Profile p = profileOf(features[members.first()]);
    std::vector<double> centres, bandwidths, durations, rates, measuredRates;
    QMap<int, int> codings;
    for (int m : members) {
        const Profile q = profileOf(features[m]);
        centres.push_back(q.centre);
        if (q.bandwidth > 0)
            bandwidths.push_back(q.bandwidth);
        durations.push_back(q.logDuration);
        if (q.hasRate)
            rates.push_back(q.logRate);
        if (q.hasMeasuredRate)
            measuredRates.push_back(q.logMeasuredRate);
        if (q.bits > 0)
            codings[int(q.coding)] += 1;
    }
    p.centre = median(centres);
    p.bandwidth = bandwidths.empty() ? 0.0 : median(bandwidths);
    p.logDuration = median(durations);
    // A rate that few members show is a stray measurement's: one burst of a device that mostly
    // shows none must not set the rate the rest are compared by.
    p.hasRate = !rates.empty() && 2 * rates.size() >= size_t(members.size());
    p.logRate = p.hasRate ? median(rates) : 0.0;
    p.hasMeasuredRate = !measuredRates.empty() && 2 * measuredRates.size() >= size_t(members.size());
    p.logMeasuredRate = p.hasMeasuredRate ? median(measuredRates) : 0.0;
    p.coding = LineCoding::None;
    p.bits = 0;
    p.row = nullptr;
    int most = 0;
    for (auto it = codings.constBegin(); it != codings.constEnd(); ++it)
        if (it.value() > most) {
            most = it.value();
            p.coding = LineCoding(it.key());
        }
    if (most == 0)
        return p;
    std::vector<double> bits;
    for (int m : members)
        if (bitsReliable(features[m]) && features[m].coding == p.coding)
            bits.push_back(features[m].bits);
    const int middle = int(median(bits));
    for (int m : members)
        if (bitsReliable(features[m]) && features[m].coding == p.coding && features[m].bits == middle) {
            p.bits = middle;
            p.row = &features[m].row;
            break;
        }
    return p;
}

// Where two rows disagree over their common length, or its leading share (0 .. 1); an identity up
// front and a preamble keep one device's rows close however its counter and reading change.
double rowDisagreement(const std::string *a, const std::string *b, double share = 1.0)
{
    const size_t n = a && b ? size_t(share * double(std::min(a->size(), b->size()))) : 0;
    if (n == 0)
        return 0.5;
    size_t differ = 0;
    for (size_t i = 0; i < n; ++i)
        differ += (*a)[i] != (*b)[i];
    return double(differ) / double(n);
}

// A rate read at twice or half its value (an element taken for two, a gap for an element) is
// still the device's rate, a little further off.
double rateDistance(double logA, double logB)
{
    const double d = logA - logB;
    const double ln2 = std::log(2.0);
    return std::min({std::abs(d), std::abs(std::abs(d) - ln2) + rateLog / 2});
}

// Where kinds are joined, classes that one device's bursts take: on-off keying with few gaps
// passes for a carrier, and a weak burst's class is often left undecided.
bool classesFit(Modulation a, Modulation b, double scale)
{
    if (a == b)
        return true;
    const bool keyedCarrier = (a == Modulation::Ook && b == Modulation::Cw) || (a == Modulation::Cw && b == Modulation::Ook);
    return scale > 1.0 && (keyedCarrier || a == Modulation::Unknown || b == Modulation::Unknown);
}

// How far x lies from the kind, each term in its tolerance; negative when a term is beyond scale
// tolerances.
double distance(const Profile &kind, const Profile &x, double scale)
{
    if (!classesFit(x.modulation, kind.modulation, scale))
        return -1;
    const double centreTolerance = std::max(centreFloorHz, centreShareOfBand * std::max(x.bandwidth, kind.bandwidth));
    double rateTerm = x.hasRate && kind.hasRate ? rateDistance(x.logRate, kind.logRate) / rateLog : 0.0;
    // Where kinds are joined, bits read in another coding may give another rate (pulse widths
    // read from two tones): the rates measured before reading count as well.
    if (scale > 1.0 && x.hasMeasuredRate && kind.hasMeasuredRate)
        rateTerm = std::min(rateTerm, rateDistance(x.logMeasuredRate, kind.logMeasuredRate) / rateLog);
    const double terms[] = {
        std::abs(x.centre - kind.centre) / centreTolerance,
        std::abs(x.logDuration - kind.logDuration) / durationLog,
        rateTerm,
    };
    double value = 0;
    for (double t : terms) {
        if (!(t <= scale))
            return -1;
        value += t;
    }
    if (x.bits > 0 && kind.bits > 0 && x.coding == kind.coding) {
        const double bitsTerm = std::abs(x.bits - kind.bits) / std::max(bitsFloor, bitsShare * kind.bits);
        const double disagreement = rowDisagreement(x.row, kind.row);
        // Rows that begin alike are one device's, some cut short or run together; another device
        // of the same keying has its own sync word and identity up front.
        if (bitsTerm > scale && !(scale > 1.0 && rowDisagreement(x.row, kind.row, 0.5) <= sameRowsDisagreement))
            return -1;
        return value + std::min(bitsTerm, scale) + 2.0 * disagreement;
    }
    return value + 1.0;  // nothing to compare: a decoded match is the closer one
}

// Each burst joins the closest kind it fits, or starts one. A kind's medians follow its first
// members and then every eighth, which keeps the pass near linear in the bursts.
std::vector<Kind> firstPass(const QVector<KindFeatures> &features)
{
    std::vector<Kind> kinds;
    for (int i = 0; i < features.size(); ++i) {
        const Profile burst = profileOf(features[i]);
        int best = -1;
        double bestValue = 0;
        for (size_t k = 0; k < kinds.size(); ++k) {
            const double d = distance(kinds[k].profile, burst, 1.0);
            if (d >= 0 && (best < 0 || d < bestValue)) {
                best = int(k);
                bestValue = d;
            }
        }
        if (best < 0) {
            kinds.emplace_back();
            best = int(kinds.size()) - 1;
        }
        Kind &kind = kinds[size_t(best)];
        kind.members.append(i);
        if (kind.members.size() <= 8 || kind.members.size() % 8 == 0)
            kind.profile = medianProfile(features, kind.members);
    }
    return kinds;
}

// A small kind that lies close to a larger one is the same device measured less well (a burst
// cut short, a band widened by a neighbour): smallest first, into the closest larger kind.
void joinSmallKinds(const QVector<KindFeatures> &features, std::vector<Kind> &kinds)
{
    for (Kind &kind : kinds)
        kind.profile = medianProfile(features, kind.members);
    std::vector<size_t> order(kinds.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return kinds[a].members.size() < kinds[b].members.size(); });
    for (size_t small : order) {
        int best = -1;
        double bestValue = 0;
        for (size_t k = 0; k < kinds.size(); ++k) {
            const int size = kinds[k].members.size(), smallSize = kinds[small].members.size();
            if (k == small || size < smallSize || (size == smallSize && size <= strayBursts))
                continue;
            const double d = distance(kinds[k].profile, kinds[small].profile, joinScale);
            if (d >= 0 && (best < 0 || d < bestValue)) {
                best = int(k);
                bestValue = d;
            }
        }
        if (best < 0)
            continue;
        Kind &into = kinds[size_t(best)];
        into.members += kinds[small].members;
        std::sort(into.members.begin(), into.members.end());
        into.profile = medianProfile(features, into.members);
        kinds[small].members.clear();
    }
    kinds.erase(std::remove_if(kinds.begin(), kinds.end(), [](const Kind &k) { return k.members.isEmpty(); }),
                kinds.end());
}

// A kind of one or two bursts beside a larger kind on the same channel is mostly that device's
// burst cut short by the recording's ends or run together with another (which can change even
// its class), or one tone of a two-tone burst taken alone: it joins a kind on its channel or
// within its band, the one its rate agrees with first, then one its class fits (as where kinds are
// joined), then the largest.
struct StrayMatch
{
    bool rateAgrees = false;
    bool sameClass = false;
    int size = 0;

    bool operator>(const StrayMatch &other) const
    {
        return std::tie(rateAgrees, sameClass, size) > std::tie(other.rateAgrees, other.sameClass, other.size);
    }
};

bool onChannelOf(const Profile &kind, const Profile &stray)
{
    const double tolerance = joinScale * std::max(centreFloorHz, centreShareOfBand * kind.bandwidth);
    return std::abs(stray.centre - kind.centre) <= std::max(tolerance, kind.bandwidth / 2);
}

void absorbStrays(std::vector<Kind> &kinds)
{
    std::vector<size_t> order(kinds.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return kinds[a].members.size() < kinds[b].members.size(); });
    for (size_t stray : order) {
        if (kinds[stray].members.isEmpty() || kinds[stray].members.size() > strayBursts)
            continue;
        const Profile &p = kinds[stray].profile;
        int best = -1;
        StrayMatch bestMatch;
        for (size_t k = 0; k < kinds.size(); ++k) {
            const Profile &q = kinds[k].profile;
            if (kinds[k].members.size() <= strayBursts || !onChannelOf(q, p))
                continue;
            StrayMatch match;
            match.rateAgrees = p.hasRate && q.hasRate && rateDistance(p.logRate, q.logRate) <= joinScale * rateLog;
            match.sameClass = classesFit(q.modulation, p.modulation, joinScale);
            match.size = kinds[k].members.size();
            if (best < 0 || match > bestMatch) {
                best = int(k);
                bestMatch = match;
            }
        }
        if (best < 0)
            continue;
        Kind &into = kinds[size_t(best)];
        into.members += kinds[stray].members;
        std::sort(into.members.begin(), into.members.end());
        kinds[stray].members.clear();
    }
    kinds.erase(std::remove_if(kinds.begin(), kinds.end(), [](const Kind &k) { return k.members.isEmpty(); }),
                kinds.end());
}

} // namespace

KindFeatures kindFeaturesOf(const Burst &burst, const Demodulation &demodulation, double sampleRate)
{
    KindFeatures f;
    f.modulation = burst.modulation;
    f.centreHz = burst.offsetHz;
    f.bandwidthHz = burst.bandwidthHz;
    f.durationS = sampleRate > 0 ? double(burst.samples) / sampleRate : 0.0;
    f.snrDb = burst.snrDb;
    // The rate the coding was read at where it counts elements (a Manchester rate counts bits, two
    // elements each): the measured rate of a pulse-width burst can land on another width. A ppm
    // short gap spans more than one element, so there the measured rate comes first.
    const bool decoded = demodulation.decoded();
    const double readRate = !decoded                                  ? Burst::unknown
                            : known(demodulation.symbolRate)          ? demodulation.symbolRate * (demodulation.coding == LineCoding::Manchester ? 2.0 : 1.0)
                            : known(demodulation.shortUs)             ? 1e6 / demodulation.shortUs
                                                                      : Burst::unknown;
    f.rate = burst.symbolRate;
    f.measuredRate = burst.symbolRate;
    if (known(readRate) && (demodulation.coding != LineCoding::Ppm || !known(f.rate)))
        f.rate = readRate;
    if (demodulation.decoded()) {
        f.coding = demodulation.coding;
        for (const std::string &row : demodulation.rows) {
            f.bits += int(row.size());
            if (row.size() > f.row.size())
                f.row = row;
        }
    }
    return f;
}

QVector<int> groupKinds(const QVector<KindFeatures> &features)
{
    std::vector<Kind> kinds = firstPass(features);
    joinSmallKinds(features, kinds);
    absorbStrays(kinds);
    std::stable_sort(kinds.begin(), kinds.end(), [](const Kind &a, const Kind &b) {
        return a.members.size() != b.members.size() ? a.members.size() > b.members.size()
                                                     : a.members.first() < b.members.first();
    });
    QVector<int> result(features.size(), 0);
    for (size_t k = 0; k < kinds.size(); ++k)
        for (int member : kinds[k].members)
            result[member] = int(k) + 1;
    return result;
}
