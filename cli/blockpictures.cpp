#include "blockpictures.h"

#include "densityimage.h"
#include "planedensity.h"
#include "scanlinefill.h"
#include "session.h"
#include "sonoimage.h"
#include "spectrumcompute.h"
#include "spectrumimage.h"
#include "tracecompute.h"

#include <QPainter>
#include <algorithm>

namespace {

// The views' default colours, and those of the block bar and the frame around the docks.
constexpr QRgb chartColor = 0xFF96BE00;
constexpr QRgb backgroundColor = 0xFF000000;
constexpr QRgb barColor = 0xFF1E1E1A;
constexpr QRgb barMarkColor = 0xFF3A4A00;
constexpr QRgb frameColor = 0xFFEFEFEF;
constexpr int barHeight = 6;
constexpr int gap = 4;

// Bins spread over the whole width: the window's "zoom all".
constexpr int spreadBins = 1;

QImage blankPicture(QSize size, QRgb color)
{
    QImage image(size, QImage::Format_ARGB32);
    fillImage(image, color);
    return image;
}

} // namespace

QImage sonogramPicture(const QVector<float> &frameData, int windowSize, QSize size)
{
    const QImage background = blankPicture(size, backgroundColor);
    QImage plot = background;
    if (frameData.isEmpty())
        return plot;
    // Brightness 0, measured on this block: the levels of the window's first block.
    QVector<quint8> levels;
    LevelRange range;
    rescaleToPaletteIndices(frameData, 100.0f, 355.0f, true, range, levels);
    const QVector<QRgb> palette = buildColorRamp(QColor::fromRgba(backgroundColor), QColor::fromRgba(chartColor));
    renderSonogram(plot, background, levels, SonogramLayout{windowSize, 0, spreadBins}, palette);
    return plot;
}

QImage spectrumPicture(const QVector<float> &frameData, const FrameSettings &settings, qint64 fileSamples,
                       qint64 blockSamples, qint64 firstSample, QSize size)
{
    QImage picture = blankPicture(size, backgroundColor);
    const QSize plotSize(size.width(), std::max(1, size.height() - barHeight));
    const QImage background = blankPicture(plotSize, backgroundColor);
    QImage plot = background;
    if (!frameData.isEmpty()) {
        const SpectrumRange range = spectrumRange(frameData, settings.logMode, plotSize.height());
        const double binScale = spectrumBinScale(plotSize.width(), settings.windowSize, spreadBins);
        QVector<float> values;
        QVector<QLine> lines;
        QVector<int> columnTops;
        if (range.valid && spectrumValues(frameData, settings.windowSize, SpectrumMode::Current, 0, values))
            spectrumLines(values, range, binScale, spreadBins, plotSize.height(), lines);
        renderSpectrumColumns(plot, background, lines, chartColor, columnTops);
    }
    QImage bar = blankPicture(QSize(size.width(), barHeight), barColor);
    fillRect(bar, blockBarMark(bar.width(), bar.height(), quint64(std::max<qint64>(fileSamples, 0)),
                               quint64(blockSamples), quint64(std::max<qint64>(firstSample, 0))),
             barMarkColor);
    QPainter painter(&picture);
    painter.drawImage(0, 0, bar);
    painter.drawImage(0, barHeight, plot);
    return picture;
}

QImage detectorPicture(const SampleBlock &block, DetectorMode mode, const QVector<float> &correlation, QSize size)
{
    QImage plot = blankPicture(size, backgroundColor);
    if (block.isEmpty())
        return plot;
    QVector<float> trace;
    if (mode == DetectorMode::Correlation)
        trace = correlation;
    else
        computeDetectorTrace(block, mode, trace);
    QVector<int> counts;
    traceDensityCounts(trace, size.width(), size.height(), counts);
    paintDensity(counts, plot, densityPalette());
    return plot;
}

QImage planePicture(const SampleBlock &block, QSize size)
{
    QImage plot = blankPicture(size, backgroundColor);
    if (block.isEmpty())
        return plot;
    QVector<int> counts;
    planeDensityCounts(block, size.width(), size.height(), counts);
    paintDensity(counts, plot, densityPalette());
    return plot;
}

QImage blockPicture(const Session &session, PictureView view, DetectorMode mode, QSize size)
{
    const QVector<float> &frames = session.frameData();
    const FrameSettings &settings = session.frameSettings();
    const SampleBlock &block = session.block();
    auto spectrum = [&](QSize s) {
        return spectrumPicture(frames, settings, session.fileSamplesAtRead(), block.size(), session.firstSample(), s);
    };
    switch (view) {
    case PictureView::Sonogram: return sonogramPicture(frames, settings.windowSize, size);
    case PictureView::Spectrum: return spectrum(size);
    case PictureView::Detector: return detectorPicture(block, mode, session.correlationTrace(), size);
    case PictureView::Plane: return planePicture(block, size);
    case PictureView::All: break;
    }

    // The window's proportions: spectrum 30 %, sonogram 45 %, the two lower docks the rest, the
    // phase plane square at the right.
    const int w = size.width();
    const int spectrumHeight = std::max(barHeight + 1, size.height() * 30 / 100);
    const int sonogramHeight = std::max(1, size.height() * 45 / 100);
    const int lowerTop = spectrumHeight + gap + sonogramHeight + gap;
    const int lowerHeight = std::max(1, size.height() - lowerTop);
    const int planeWidth = std::min(lowerHeight, std::max(1, w / 3));
    const int detectorWidth = std::max(1, w - planeWidth - gap);

    QImage picture = blankPicture(size, frameColor);
    QPainter painter(&picture);
    painter.drawImage(0, 0, spectrum(QSize(w, spectrumHeight)));
    painter.drawImage(0, spectrumHeight + gap, sonogramPicture(frames, settings.windowSize, QSize(w, sonogramHeight)));
    painter.drawImage(0, lowerTop,
                      detectorPicture(block, mode, session.correlationTrace(), QSize(detectorWidth, lowerHeight)));
    painter.drawImage(detectorWidth + gap, lowerTop, planePicture(block, QSize(planeWidth, lowerHeight)));
    return picture;
}
