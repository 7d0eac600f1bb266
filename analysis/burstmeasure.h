#pragma once

#include "burst.h"
#include "burstedges.h"
#include "burstregion.h"
#include "burstscan.h"
#include "modulationclass.h"
#include "runspectrum.h"

#include <QFile>
#include <QString>

#include <memory>

// A region of the coarse or the fine pass made into a burst: its edges refined to the sample on its
// band-limited envelope, then measured from its own samples:
// - the occupied band: where the spectrum's power above the noise, summed from below, reaches
//   0.5 % and 99.5 %; the centre is the power-weighted mean within it (for fsk, the middle
//   between the two tones, which does not move with the share of ones and zeros);
// - peak and mean power of the samples band-limited to the occupied band, in dB relative to the
//   format's full scale (fullScaleOf);
// - SNR: that mean power less the noise, against the noise in the occupied band (at least one
//   frame bin wide), from the coarse pass's floor;
// - the class, element and symbol rate of estimateModulation.
// Bursts longer than 2^18 samples have their ends refined on runs at either end and are
// measured on their first 2^18 samples, so that memory stays bounded whatever their length.
class BurstMeasurer
{
public:
    BurstMeasurer(const BurstScanPlan &plan, const BurstSettings &settings);
    ~BurstMeasurer();
    BurstMeasurer(const BurstMeasurer &) = delete;
    BurstMeasurer &operator=(const BurstMeasurer &) = delete;

    // False (and reason) when the recording cannot be opened.
    bool open(QString *reason);

    // False when the region holds no burst once refined: shorter than the minimum, or no power
    // above the noise.
    bool measure(const BurstRegion &region, Burst &burst);

    // Buffers kept from burst to burst: the run's spectrum, two band signals of it at a time, the
    // edges' and the class's passes. A scan makes several rounds of measurers, one per thread,
    // and a fresh buffer costs a page fault per 4 KB touched, so a measurer hands them on to the
    // next (a few sets are kept, each as large as its longest burst needed).
    struct Buffers
    {
        RunSpectrum spectrum;
        BandSignal narrowBand, wideBand;
        BurstEdgesWorkspace edgesWork;
        ModulationWorkspace modulationWork;
    };

private:
    // The coarse pass's burst: its active frames' samples and its bins' band (cycles per sample).
    struct Band
    {
        qint64 start = 0, end = 0;
        double low = 0, high = 0;
    };
    // Reads samples [first, first + count) and transforms them into spectrum.
    void transformRun(qint64 first, qint64 count);
    int frameSizeOf(const BurstRegion &region) const;
    bool refineEdges(const BurstRegion &region, qint64 &start, qint64 &end);
    bool cutByTheEnds(qint64 start, qint64 end, double bandWidth, double elementSamples) const;
    // The edges within samples [first, first + count): those of the coarse burst that lie in it.
    bool edgesIn(qint64 first, qint64 count, const Band &coarse, qint64 &start, qint64 &end);

    const BurstScanPlan &plan;
    BurstSettings settings;
    int energySize = 0;         // the frame size windowEnergy is of
    double windowEnergy = 0.0;
    double noiseDensity = 0.0;  // of the region being measured: noise variance per unit of band (cycles per sample)
    double edgeAtRunEnd = 0.0;  // set by edgesIn: the band step of an edge found at a run's end, else 0
    QFile file;
    std::unique_ptr<Buffers> buffers;
    RunSpectrum &spectrum;
    BandSignal &narrowBand, &wideBand;
    BurstEdgesWorkspace &edgesWork;
    ModulationWorkspace &modulationWork;
    struct
    {
        qint64 first = 0, count = 0;
    } transformed;  // the run spectrum holds
};

// Frees the buffers measurers left for the next ones: a scan keeps them from pass to pass, not after.
void releaseMeasurementBuffers();
