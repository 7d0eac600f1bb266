/*
 * Paints a session's current block as images: the sonogram, the spectrum with a bar marking the
 * block's place in the file, and density pictures of the detector trace and the phase plane. Each
 * picture starts as a background-filled image and stays that way when there is no data. The panel
 * helpers shrink the plot to plotAreaBeside when rulers are asked for. They build PlotAxis values
 * from the session's sample rate, tuning and first sample, and have framePlot draw the rulers.
 * blockPicture either returns one view or stacks all four on a frame-coloured canvas. Nothing is
 * kept between calls; everything is read through const Session accessors.
 */
#include "blockpictures.h"

#include "densityimage.h"
#include "planedensity.h"
#include "rulerframe.h"
#include "scanlinefill.h"
#include "session.h"
#include "sonoimage.h"
#include "sonolevels.h"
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

// ARGB32 keeps the opaque alpha of the colour constants, and fillImage paints every pixel in the
// one colour.
QImage blankPicture(QSize size, QRgb color)
{
    QImage image(size, QImage::Format_ARGB32);
    fillImage(image, color);
    return image;
}

} // namespace

QImage sonogramPicture(const QVector<float> &frameData, int windowSize, QSize size, const PictureLook &look)
{
    // renderSonogram takes both the untouched background and the image it paints into, so the
    // background is kept as its own copy.
    const QImage background = blankPicture(size, backgroundColor);
    QImage plot = background;
    if (frameData.isEmpty())
        return plot;
    // Measured on this block, as the window's first block is.
    QVector<quint8> levels;
    LevelRange range;
    derivePaletteLevels(frameData, sonoLevelChoice(look.brightness, look.autoContrast, true), range, levels);
    const QVector<QRgb> palette =
        colourMapPalette(look.colourMap, QColor::fromRgba(backgroundColor), QColor::fromRgba(chartColor));
    renderSonogram(plot, background, levels, SonogramLayout{windowSize, 0, spreadBins}, palette);
    return plot;
}

QImage spectrumPicture(const QVector<float> &frameData, const FrameSettings &settings, qint64 fileSamples,
                       qint64 blockSamples, qint64 firstSample, QSize size)
{
    QImage picture = blankPicture(size, backgroundColor);
    // The bar takes the top barHeight rows and the plot the rest, but at least one row: a height
    // of 100 leaves a 94-row plot.
    const QSize plotSize(size.width(), std::max(1, size.height() - barHeight));
    const QImage background = blankPicture(plotSize, backgroundColor);
    QImage plot = background;
    if (!frameData.isEmpty()) {
        const SpectrumRange range = spectrumRange(frameData, settings.logMode, plotSize.height());
        const double binScale = spectrumBinScale(plotSize.width(), settings.windowSize, spreadBins);
        QVector<float> values;
        QVector<QLine> lines;
        QVector<int> columnTops;
        // Lines are built only when the range is valid and the values could be computed. Otherwise
        // renderSpectrumColumns gets an empty line list.
        if (range.valid && spectrumValues(frameData, settings.windowSize, SpectrumMode::Current, 0, values))
            spectrumLines(values, range, binScale, spreadBins, plotSize.height(), lines);
        renderSpectrumColumns(plot, background, lines, chartColor, columnTops);
    }
    QImage bar = blankPicture(QSize(size.width(), barHeight), barColor);
    // A negative file sample count or first sample is clamped to 0 before the unsigned cast, so it
    // cannot wrap round to a huge quint64.
    fillRect(bar, blockBarMark(bar.width(), bar.height(), quint64(std::max<qint64>(fileSamples, 0)),
                               quint64(blockSamples), quint64(std::max<qint64>(firstSample, 0))),
             barMarkColor);
    QPainter painter(&picture);
    painter.drawImage(0, 0, bar);
    // The plot sits below the bar. spectrumPanel relies on this layout when it puts the level
    // ruler's origin at barHeight.
    painter.drawImage(0, barHeight, plot);
    return picture;
}

QImage detectorPicture(const SampleBlock &block, DetectorMode mode, const QVector<float> &correlation, QSize size,
                       const PictureLook &look)
{
    QImage plot = blankPicture(size, backgroundColor);
    if (block.isEmpty())
        return plot;
    QVector<float> trace;
    // Correlation mode shows the caller's trace as it is; the other modes compute their trace from
    // the block's samples.
    if (mode == DetectorMode::Correlation)
        trace = correlation;
    else
        computeDetectorTrace(block, mode, trace);
    QVector<int> counts;
    traceDensityCounts(trace, size.width(), size.height(), counts);
    paintDensity(counts, plot, densityPaletteOf(look.colourMap));
    return plot;
}

QImage planePicture(const SampleBlock &block, QSize size, const PictureLook &look)
{
    QImage plot = blankPicture(size, backgroundColor);
    if (block.isEmpty())
        return plot;
    QVector<int> counts;
    planeDensityCounts(block, size.width(), size.height(), counts);
    paintDensity(counts, plot, densityPaletteOf(look.colourMap));
    return plot;
}

namespace {

// Where the session's block lies and what it reads, for the rulers.
struct BlockScale
{
    double rate = 0.0;
    double frequencyOffset = 0.0;  // the capture centre plus the tuning, where the recording says it
    double timeOffset = 0.0;       // the block's first sample, in seconds from the recording's start
};

BlockScale blockScale(const Session &session)
{
    BlockScale scale;
    const Recording &recording = session.recording();
    scale.rate = double(recording.sampleRate);
    // Without a capture centre the offset stays 0 and the session's tuning is left out, so the
    // band ruler reads from −Fs/2 to Fs/2.
    if (recording.hasCenterFrequency())
        scale.frequencyOffset = recording.centerFrequency + session.centerFrequency();
    // A rate of 0 leaves the time offset at 0 instead of dividing by zero.
    if (scale.rate > 0.0)
        scale.timeOffset = double(session.firstSample()) / scale.rate;
    return scale;
}

// The band across `pixels` columns: bin 0 (−Fs/2) at the left edge, the bins spread over all.
PlotAxis bandAxis(double rate, double pixels)
{
    PlotAxis axis;
    // A zero rate or a zero width marks the axis invalid, though its other fields are still filled
    // in.
    axis.valid = rate > 0.0 && pixels > 0.0;
    axis.quantity = RulerQuantity::Frequency;
    axis.start = -rate / 2.0;
    axis.end = rate / 2.0;
    axis.length = pixels;
    return axis;
}

QImage sonogramPanel(const Session &session, QSize size, const PictureLook &look)
{
    const QVector<float> &frames = session.frameData();
    const int windowSize = session.frameSettings().windowSize;
    if (!look.rulers)
        return sonogramPicture(frames, windowSize, size, look);
    const RulerSides sides{true, true, false};
    const QRect plot = plotAreaBeside(size, sides);
    const BlockScale scale = blockScale(session);
    // Row y shows frame y; below the block's last frame no tick is drawn.
    PlotAxis time;
    time.valid = scale.rate > 0.0;
    time.quantity = RulerQuantity::Time;
    time.start = 0.0;
    // Each row is one frame of windowSize samples. For example, 200 rows, a window of 1024 and a
    // rate of 1e6 give 200 × 1024 / 1e6 = 0.2048 s at the bottom.
    time.end = scale.rate > 0.0 ? double(plot.height()) * windowSize / scale.rate : 0.0;
    time.length = plot.height();
    // Whole frames in the block, using integer division: 200000 / 1024 = 195. std::max keeps a
    // window size of 0 from dividing by zero.
    time.extent = double(session.block().size() / std::max(1, windowSize));
    return framePlot(size, sonogramPicture(frames, windowSize, plot.size(), look), plot, sides,
                     bandAxis(scale.rate, plot.width()), scale.frequencyOffset, time, scale.timeOffset);
}

QImage spectrumPanel(const Session &session, QSize size, const PictureLook &look)
{
    const QVector<float> &frames = session.frameData();
    const FrameSettings &settings = session.frameSettings();
    const SampleBlock &block = session.block();
    const auto picture = [&](QSize s) {
        // One lambda serves both cases, so the plain and the ruled spectrum are drawn the same
        // way, only at a different size.
        return spectrumPicture(frames, settings, session.fileSamplesAtRead(), block.size(), session.firstSample(), s);
    };
    if (!look.rulers)
        return picture(size);
    const RulerSides sides{true, true, false};
    const QRect plot = plotAreaBeside(size, sides);
    const BlockScale scale = blockScale(session);
    // The levels as the spectrum lays them out below its block bar: the floor at the bottom row.
    const int plotHeight = std::max(1, plot.height() - barHeight);
    const SpectrumRange range = spectrumRange(frames, settings.logMode, plotHeight);
    PlotAxis levels;
    levels.valid = range.valid && range.levelScale > 0.0;
    levels.quantity = settings.logMode ? RulerQuantity::Decibel : RulerQuantity::Linear;
    // The top of the ruler lies plotHeight / levelScale above the floor. In log mode, plotHeight
    // 200, levelScale 2 and floor −100 give 200 / 2 − 100 = 0 dB at the top. In linear mode the
    // ruler runs down to 0.
    levels.start = levels.valid ? plotHeight / range.levelScale + (settings.logMode ? range.levelFloor : 0.0) : 0.0;
    levels.end = settings.logMode ? double(range.levelFloor) : 0.0;
    // The origin skips the block bar, so the level ruler starts where the plot does.
    levels.origin = barHeight;
    levels.length = plotHeight;
    const double binScale = spectrumBinScale(plot.width(), settings.windowSize, spreadBins);
    // The band axis spans windowSize × binScale pixels, the columns the bins actually cover,
    // rather than the full plot width.
    return framePlot(size, picture(plot.size()), plot, sides, bandAxis(scale.rate, settings.windowSize * binScale),
                     scale.frequencyOffset, levels, 0.0);
}

QImage detectorPanel(const Session &session, DetectorMode mode, QSize size, const PictureLook &look)
{
    const SampleBlock &block = session.block();
    if (!look.rulers)
        return detectorPicture(block, mode, session.correlationTrace(), size, look);
    // The detector only has a time axis; an empty PlotAxis goes in the second axis's place.
    const RulerSides sides{false, false, true};
    const QRect plot = plotAreaBeside(size, sides);
    const BlockScale scale = blockScale(session);
    PlotAxis time;
    time.valid = scale.rate > 0.0 && !block.isEmpty();
    time.quantity = RulerQuantity::Time;
    time.start = 0.0;
    // The time ruler covers the block's length: 200000 samples at 1e6 Hz give 0.2 s.
    time.end = scale.rate > 0.0 ? double(block.size()) / scale.rate : 0.0;
    time.length = plot.width();
    return framePlot(size, detectorPicture(block, mode, session.correlationTrace(), plot.size(), look), plot, sides,
                     time, scale.timeOffset, PlotAxis{}, 0.0);
}

} // namespace

QImage blockPicture(const Session &session, PictureView view, DetectorMode mode, QSize size, const PictureLook &look)
{
    const SampleBlock &block = session.block();
    // Single views return here; only All falls through to the layout.
    switch (view) {
    case PictureView::Sonogram: return sonogramPanel(session, size, look);
    case PictureView::Spectrum: return spectrumPanel(session, size, look);
    case PictureView::Detector: return detectorPanel(session, mode, size, look);
    case PictureView::Plane: return planePicture(block, size, look);
    case PictureView::All: break;
    }

    // The window's proportions: spectrum 30 %, sonogram 45 %, the two lower docks the rest, the
    // phase plane square at the right.
    const int w = size.width();
    // For a 900 × 1000 canvas: the spectrum is 300 rows, the sonogram 450, and lowerTop is 300 + 4
    // + 450 + 4 = 758, leaving 242 rows. The plane is min(242, 300) = 242 wide and the detector
    // 900 − 242 − 4 = 654. The spectrum keeps at least barHeight + 1 rows, so its plot has a row.
    const int spectrumHeight = std::max(barHeight + 1, size.height() * 30 / 100);
    const int sonogramHeight = std::max(1, size.height() * 45 / 100);
    const int lowerTop = spectrumHeight + gap + sonogramHeight + gap;
    // Stays at least 1 even when small heights push lowerTop to the bottom or past it.
    const int lowerHeight = std::max(1, size.height() - lowerTop);
    const int planeWidth = std::min(lowerHeight, std::max(1, w / 3));
    const int detectorWidth = std::max(1, w - planeWidth - gap);

    // The gaps between the panels are left in frameColor.
    QImage picture = blankPicture(size, frameColor);
    QPainter painter(&picture);
    painter.drawImage(0, 0, spectrumPanel(session, QSize(w, spectrumHeight), look));
    painter.drawImage(0, spectrumHeight + gap, sonogramPanel(session, QSize(w, sonogramHeight), look));
    painter.drawImage(0, lowerTop, detectorPanel(session, mode, QSize(detectorWidth, lowerHeight), look));
    painter.drawImage(detectorWidth + gap, lowerTop, planePicture(block, QSize(planeWidth, lowerHeight), look));
    return picture;
}
