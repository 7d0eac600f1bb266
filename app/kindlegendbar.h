#pragma once

#include "kindlegend.h"

#include <QWidget>

// The legend of the kinds in one line: for each kind a swatch of its colour, its number and its
// label, as the strip's ticks and the sonogram's outline draw them.
class KindLegendBar : public QWidget
{
    Q_OBJECT

public:
    explicit KindLegendBar(QWidget *parent = nullptr);

    void setEntries(const QVector<KindLegendEntry> &_entries);
    const QVector<KindLegendEntry> &entries() const { return shown; }
    // Where entry i's swatch is drawn.
    QRect swatchRect(int i) const;
    // What entry i says beside its swatch: "1 Door bell (12)".
    static QString entryText(const KindLegendEntry &_entry);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int entryLeft(int i) const;
    int entryWidth(int i) const;

    QVector<KindLegendEntry> shown;
};
