#pragma once

#include "burst.h"
#include "burstfilter.h"

#include <QDockWidget>

class BurstTableModel;
class KindLegendBar;
class QScrollArea;
class QComboBox;
class QLineEdit;
class QSortFilterProxyModel;
class QTableView;

// The bursts of the recording in a sortable table, under a filter (frequency range, least SNR,
// least duration, class). Choosing a row says which burst; the filter is handed on, so that
// whoever holds the list narrows it and gives back what passes.
class BurstsDock : public QDockWidget
{
    Q_OBJECT

public:
    explicit BurstsDock(QWidget *parent = nullptr);

    // The rows: the bursts that pass the filter, by start, with the rate and capture centre (NaN
    // when unknown) their times and frequencies are shown with. The selection goes.
    void setBursts(const QVector<Burst> &_bursts, qint64 _sampleRate, double _centreHz);
    // Selects and shows the row of the burst at _index of that list, without announcing it; -1
    // clears the selection.
    void selectBurst(int _index);
    // The filter as the fields say it; a field left empty (or unreadable) bounds nothing.
    BurstFilter filter() const;

    // The rows' kinds and labels, in the order of the list setBursts gave; the legend of their
    // kinds shows while there is one.
    void setKinds(const QVector<int> &_kinds, const QVector<QString> &_labels);

    QTableView *table() const { return view; }
    BurstTableModel *model() const { return rows; }
    KindLegendBar *legendBar() const { return legend; }

signals:
    // The user chose the burst at this index of the list.
    void burstChosen(int _index);
    void filterChanged(const BurstFilter &_filter);
    // The table's context menu, for the burst of the current row (an index of the list).
    void labelKindRequested(int _index);
    void labelBurstRequested(int _index);
    void removeLabelRequested(int _index);

private:
    QLineEdit *addNumberField(const QString &_name, const QString &_tip);
    void rowChosen();
    void addRowAction(const QString &_text, const QString &_name, void (BurstsDock::*_signal)(int));

    BurstTableModel *rows = nullptr;
    QSortFilterProxyModel *sorted = nullptr;
    QTableView *view = nullptr;
    QLineEdit *lowField = nullptr;
    QLineEdit *highField = nullptr;
    QLineEdit *snrField = nullptr;
    QLineEdit *durationField = nullptr;
    QComboBox *classField = nullptr;
    QWidget *filterRow = nullptr;
    KindLegendBar *legend = nullptr;
    QScrollArea *legendArea = nullptr;
    bool selecting = false;  // a selection made by selectBurst, not by the user
};
