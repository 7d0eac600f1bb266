#pragma once

#include "spandemodulation.h"

#include <QPair>
#include <QWidget>

#include <string>
#include <vector>

// The bits of a demodulated span under the detector's trace, each drawn across the samples it
// was decided from (the block spread over the width as the trace spreads it), with the rows'
// hexadecimal digits beneath. Hovering a bit announces its samples.
class DBitStrip : public QWidget
{
    Q_OBJECT

public:
    explicit DBitStrip(QWidget *parent = nullptr);

    // The span (nullptr: none) of a block of blockSamples; the owner keeps it alive while shown.
    void setDemodulation(const SpanDemodulation *_span, qint64 _blockSamples);

    int bitCount() const { return int(bits.size()); }
    // The columns bit k (counted through all rows) covers: first, and one past the last.
    QPair<int, int> bitColumns(int _bit) const;
    // The bit drawn at column x, -1 for none.
    int bitAt(int _x) const;
    // Bit k's block samples.
    BitSpan bitSpan(int _bit) const { return spans.at(size_t(_bit)); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The block samples of the bit under the pointer; no samples when it left the bits.
    void bitHovered(qint64 _start, qint64 _samples);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    double columnOf(qint64 sample) const;
    void hover(int bit);

    std::string bits;               // every row's bits, one after the other
    std::vector<BitSpan> spans;     // block samples of each bit
    std::vector<size_t> rowStarts;  // index of each row's first bit
    qint64 blockSamples = 0;
    int hovered = -1;
};
