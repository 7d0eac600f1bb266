#pragma once

#include <QHash>
#include <QString>
#include <QVector>

// The labels the user gives to the bursts of one recording: a kind labelled at once labels every
// burst of it; a single burst can then be relabelled, or lose its label. Every burst has a kind
// (1 the largest; 0 when it has none).
class BurstLabels
{
public:
    BurstLabels() = default;
    explicit BurstLabels(const QVector<int> &kinds);

    int count() const { return kinds_.size(); }
    int kindOf(int burst) const { return kinds_.value(burst); }
    // Empty while the burst has none.
    QString labelOf(int burst) const { return labels_.value(burst); }
    const QVector<QString> &labels() const { return labels_; }

    // False with the reason in reason (and nothing changed) for a label that is empty or all
    // spaces, a kind no burst has, or a burst out of range. A label is kept as it was typed, its
    // outer spaces trimmed.
    bool labelKind(int kind, const QString &label, QString *reason = nullptr);
    bool labelBurst(int burst, const QString &label, QString *reason = nullptr);
    void removeLabel(int burst);

private:
    QVector<int> kinds_;
    QVector<QString> labels_;
};

// Empty when label may be given; otherwise why not.
QString labelRefusal(const QString &label);
