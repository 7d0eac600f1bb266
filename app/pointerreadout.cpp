/*
 * Shows what lies under the pointer over the sonogram, the spectrum and the detector. It turns on
 * mouse tracking and installs itself as an event filter on all three, so moves arrive without a
 * button held. Each move picks the view's converter, gathers time, frequency and level where they
 * are known, and formats them with the recording's sample rate. Leave clears the label. Without a
 * recording or a block every part is empty, so the label is cleared too.
 */
#include "pointerreadout.h"

#include "ddetector.h"
#include "dsono.h"
#include "dspectr.h"
#include "session.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <cmath>

namespace {

// The pixel lies along the axis, from its first pixel up to the last.
bool onAxis(const PlotAxis &axis, double pixel)
{
    // The range is half-open. An invalid or zero-length axis matches no pixel, which keeps the
    // division in axisValueAt away from zero.
    return axis.valid && axis.length > 0.0 && pixel >= axis.origin && pixel < axis.origin + axis.length;
}

} // namespace

PointerReadout::PointerReadout(const Session *session, DSono *sono, DSpectr *spectr, DDetector *detector,
                               QLabel *label, QObject *parent)
    : QObject(parent), session(session), sono(sono), spectr(spectr), detector(detector), label(label)
{
    for (QWidget *view : {static_cast<QWidget *>(sono), static_cast<QWidget *>(spectr), static_cast<QWidget *>(detector)}) {
        view->setMouseTracking(true);
        view->installEventFilter(this);
    }
}

bool PointerReadout::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Leave) {
        label->clear();
    } else if (event->type() == QEvent::MouseMove) {
        // The position is rounded to whole pixels before conversion.
        const QPoint position = static_cast<QMouseEvent *>(event)->localPos().toPoint();
        PointerValues values;
        if (session->hasRecording() && !session->block().isEmpty()) {
            if (watched == sono)
                values = sonogramAt(position);
            else if (watched == spectr)
                values = spectrumAt(position);
            else if (watched == detector)
                values = detectorAt(position);
        }
        // The text uses the recording's own rate, not the main window's default sample rate.
        label->setText(pointerText(values, session->recording().sampleRate));
    }
    return false;  // the views handle every event as before
}

PointerValues PointerReadout::sonogramAt(QPoint position) const
{
    PointerValues values;
    const PlotAxis across = sono->axis(Qt::Horizontal);
    const PlotAxis down = sono->axis(Qt::Vertical);
    const FrameSettings settings = sono->frameSettings();
    const qint64 rate = session->recording().sampleRate;
    std::optional<qint64> frame;
    // The row becomes a frame: the vertical value, times the rate, divided by windowSize and
    // rounded. For example, 0.5 at 11025 with windows of 512 gives 10.77, which rounds to frame 11
    // and sample firstSample + 5632.
    if (onAxis(down, position.y()) && rate > 0 && settings.windowSize > 0) {
        frame = std::llround(axisValueAt(down, position.y()) * double(rate) / settings.windowSize);
        values.sample = session->firstSample() + *frame * settings.windowSize;
    }
    if (onAxis(across, position.x())) {
        values.frequency = axisValueAt(across, position.x());
        // A level needs both a frame and a column; frameLevelAt rejects a frame outside the data,
        // a negative one included.
        if (frame)
            values.level = frameLevelAt(session->frameData(), settings.windowSize, settings.logMode, *frame,
                                        (position.x() - across.origin) / across.length);
    }
    return values;
}

PointerValues PointerReadout::spectrumAt(QPoint position) const
{
    PointerValues values;
    const PlotAxis across = spectr->axis(Qt::Horizontal);
    if (!onAxis(across, position.x()))
        return values;
    values.frequency = axisValueAt(across, position.x());
    // The curve's level at that frequency, wherever the pointer is up or down.
    if (const std::optional<float> value = spectr->curveValueAt(position.x() - across.origin))
        values.level = levelOfValue(*value, spectr->curveInDecibels());
    return values;
}

PointerValues PointerReadout::detectorAt(QPoint position) const
{
    PointerValues values;
    const PlotAxis across = detector->axis(Qt::Horizontal);
    const SampleBlock &block = session->block();
    if (!onAxis(across, position.x()))
        return values;
    // The fraction across the axis picks a sample, truncated. With pixel 150, origin 50, length
    // 400 and a block of 1000, that is 0.25 × 1000 = sample 250.
    const qint64 index = qint64((position.x() - across.origin) / across.length * double(block.size()));
    // Rounding at the right edge or a shrunken block could give an index outside the block; this
    // check guards that.
    if (index < 0 || index >= block.size())
        return values;
    values.sample = session->firstSample() + index;
    values.level = sampleLevel(block[int(index)]);
    return values;
}
