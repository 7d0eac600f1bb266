/*
 * Paints a demodulated span over the detector's trace, placing samples with TraceScale's x and
 * trace values with its y. The highlight is shaded first. The threshold and the step line of
 * decided levels follow only when the span has level runs. Symbol boundaries are drawn last, only
 * when each bit is wide enough on screen. The painter's state is saved and restored around all of
 * it, so the caller's pen is unchanged.
 */
#include "demodoverlay.h"

#include <QPainter>
#include <QPolygonF>
#include <cmath>

namespace {

const QColor thresholdColor(255, 170, 0);
const QColor levelColor(0, 220, 255);
const QColor boundaryColor(255, 255, 255, 110);
const QColor highlightFill(255, 255, 0, 70);
constexpr double fewestPixelsPerBit = 3.0;  // boundaries closer than this would paint the picture white

// The height a decided level is drawn at: its value on the trace, or a quarter from the top or
// bottom where the trace shows no such value.
double levelY(const SpanDemodulation &span, const TraceScale &scale, int level)
{
    // A nonzero level uses the high level, and zero uses the low level. A non-finite trace value
    // falls back to a fixed height: a quarter down for high, three quarters down for low.
    const double value = traceValueOf(span, level ? span.result.highLevel : span.result.lowLevel);
    if (std::isfinite(value))
        return scale.y(value);
    return level ? 0.25 * scale.height : 0.75 * scale.height;
}

void paintThreshold(QPainter &painter, const SpanDemodulation &span, const TraceScale &scale, double left, double right)
{
    // The threshold lies midway between the low and high levels; nothing is drawn when the trace
    // has no finite value for it.
    const double value = traceValueOf(span, 0.5 * (span.result.lowLevel + span.result.highLevel));
    if (!std::isfinite(value))
        return;
    painter.setPen(QPen(thresholdColor, 1, Qt::DashLine));
    painter.drawLine(QPointF(left, scale.y(value)), QPointF(right, scale.y(value)));
}

// A step line through the decided levels, broken where there is no carrier.
void paintLevels(QPainter &painter, const SpanDemodulation &span, const TraceScale &scale)
{
    painter.setPen(QPen(levelColor, 1));
    QPolygonF line;
    // A block-relative sample position. It advances by every run, including runs without a
    // carrier, so later runs stay in place.
    qint64 at = span.start + span.result.levelsStart;
    for (const LevelRun &run : span.result.levels) {
        if (run.level == LevelRun::NoCarrier) {
            // Drawing what has been gathered and starting anew leaves a gap across the run without
            // a carrier.
            painter.drawPolyline(line);
            line.clear();
        } else {
            const double y = levelY(span, scale, run.level);
            line << QPointF(scale.x(double(at)), y) << QPointF(scale.x(double(at + run.samples)), y);
        }
        at += run.samples;
    }
    painter.drawPolyline(line);
}

void paintBoundaries(QPainter &painter, const SpanDemodulation &span, const TraceScale &scale)
{
    const int bits = span.bitCount();
    // For example, 0.5 pixels per sample over 600 samples and 100 bits gives 3 pixels per bit,
    // which is drawn; 120 bits gives 2.5, and no boundary is drawn.
    if (bits == 0 || scale.pixelsPerSample * double(span.samples) / bits < fewestPixelsPerBit)
        return;
    painter.setPen(QPen(boundaryColor, 1, Qt::DotLine));
    for (const std::vector<BitSpan> &row : span.result.bitSpans) {
        for (const BitSpan &bit : row) {
            const double x = scale.x(double(span.start + bit.start));
            painter.drawLine(QPointF(x, 0), QPointF(x, scale.height));
        }
        if (!row.empty()) {
            // The end of each row's last bit closes that row.
            const double x = scale.x(double(span.start + row.back().start + row.back().samples));
            painter.drawLine(QPointF(x, 0), QPointF(x, scale.height));
        }
    }
}

} // namespace

void paintDemodOverlay(QPainter &painter, const SpanDemodulation &span, const TraceScale &scale, const BitSpan &highlight)
{
    // Nothing is drawn before the trace has values to scale samples by.
    if (scale.pixelsPerSample <= 0.0)
        return;
    painter.save();
    if (highlight.samples > 0) {
        const double left = scale.x(double(highlight.start));
        // At least one pixel wide, so a short bit still shows.
        const double right = std::max(left + 1.0, scale.x(double(highlight.start + highlight.samples)));
        painter.fillRect(QRectF(left, 0, right - left, scale.height), highlightFill);
    }
    if (!span.result.levels.empty()) {
        paintThreshold(painter, span, scale, scale.x(double(span.start)), scale.x(double(span.start + span.samples)));
        paintLevels(painter, span, scale);
    }
    paintBoundaries(painter, span, scale);
    painter.restore();
}
