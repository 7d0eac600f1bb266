#pragma once

#include "burst.h"

#include <QAbstractTableModel>
#include <QVector>

// The bursts as rows of a table: time, duration, frequency, bandwidth, SNR, class, symbol
// rate, kind and label. The display role shows them in words and units; SortRole gives the plain number (the
// class's name), so a sorting proxy orders them as numbers, unknown values last.
class BurstTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Time, Duration, Frequency, Bandwidth, Snr, Class, SymbolRate, Kind, Label, ColumnCount };
    static constexpr int SortRole = Qt::UserRole;
    // The row's index in the list setBursts gave, whatever the order shown.
    static constexpr int IndexRole = Qt::UserRole + 1;

    explicit BurstTableModel(QObject *parent = nullptr);

    // The list the rows show, with the rate its times come from and the capture's centre (NaN
    // when unknown: frequencies are then offsets from it).
    void setBursts(const QVector<Burst> &_bursts, qint64 _sampleRate, double _centreHz);
    const QVector<Burst> &bursts() const { return list; }
    // Each row's kind (0: none, shown empty) and label, in the order of the list; the rows stay.
    void setKinds(const QVector<int> &_kinds, const QVector<QString> &_labels);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    double value(const Burst &_burst, int _column) const;
    QString text(const Burst &_burst, int _column) const;

    QVector<Burst> list;
    QVector<int> kinds;
    QVector<QString> labels;
    qint64 sampleRate = 0;
    double centreHz = 0.0;
};
