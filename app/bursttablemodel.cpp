/*
 * Serves the bursts as table rows, with one column per measured quantity plus kind and label.
 * value gives each numeric column in seconds, hertz, dB or baud, or NaN when unknown. text formats
 * that value for display, while SortRole hands the raw number to the proxy so it sorts
 * numerically. setBursts clears the kinds and labels, and setKinds later supplies them, matched to
 * rows by position.
 */
#include "bursttablemodel.h"

#include "burstfilter.h"
#include "kindcolours.h"

#include <QColor>

#include <cmath>
#include <limits>

BurstTableModel::BurstTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void BurstTableModel::setBursts(const QVector<Burst> &_bursts, qint64 _sampleRate, double _centreHz)
{
    beginResetModel();
    list = _bursts;
    kinds.clear();
    labels.clear();
    sampleRate = _sampleRate;
    centreHz = _centreHz;
    endResetModel();
}

void BurstTableModel::setKinds(const QVector<int> &_kinds, const QVector<QString> &_labels)
{
    kinds = _kinds;
    labels = _labels;
    // Only the columns from Kind to Label change, so dataChanged over that span replaces a reset,
    // which would drop the view's selection.
    if (!list.isEmpty())
        emit dataChanged(index(0, Kind), index(list.size() - 1, Label));
}

int BurstTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : list.size();
}

int BurstTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

double BurstTableModel::value(const Burst &_burst, int _column) const
{
    // Without a positive rate, times and durations become NaN instead of dividing by zero, so they
    // show empty and sort last.
    const double rate = sampleRate > 0 ? double(sampleRate) : std::numeric_limits<double>::quiet_NaN();
    switch (_column) {
    case Time: return double(_burst.start) / rate;
    case Duration: return double(_burst.samples) / rate;
    case Frequency: return burstFrequency(_burst, centreHz);
    case Bandwidth: return _burst.bandwidthHz;
    case Snr: return _burst.snrDb;
    case SymbolRate: return _burst.symbolRate;
    default: return std::numeric_limits<double>::quiet_NaN();
    }
}

namespace {

QString frequencyText(double hz)
{
    // The magnitude picks the unit: 433920000 gives "433.920000 MHz" and 12500 gives "12.500 kHz".
    if (std::fabs(hz) >= 1e6)
        return QStringLiteral("%1 MHz").arg(hz / 1e6, 0, 'f', 6);
    return QStringLiteral("%1 kHz").arg(hz / 1e3, 0, 'f', 3);
}

}  // namespace

QString BurstTableModel::text(const Burst &_burst, int _column) const
{
    if (_column == Class)
        return modulationName(_burst.modulation);
    const double v = value(_burst, _column);
    // NaN or infinite values show as empty cells.
    if (!std::isfinite(v))
        return QString();
    switch (_column) {
    case Time: return QStringLiteral("%1 s").arg(v, 0, 'f', 6);
    case Duration: return QStringLiteral("%1 ms").arg(v * 1e3, 0, 'f', 3);
    case Frequency: return frequencyText(v);
    case Bandwidth: return QStringLiteral("%1 kHz").arg(v / 1e3, 0, 'f', 3);
    case Snr: return QStringLiteral("%1 dB").arg(v, 0, 'f', 1);
    case SymbolRate: return QStringLiteral("%1 Bd").arg(v, 0, 'f', 0);
    default: return QString();
    }
}

QVariant BurstTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= list.size())
        return QVariant();
    const Burst &burst = list.at(index.row());
    // QVector::value gives 0 past the end, so rows read as having no kind while kinds is shorter
    // than the list, as it is right after setBursts.
    const int kind = kinds.value(index.row());
    if (index.column() == Kind || index.column() == Label) {
        switch (role) {
        case Qt::DisplayRole:
            if (index.column() == Label)
                return labels.value(index.row());
            return kind > 0 ? QString::number(kind) : QString();
        case SortRole:
            // Bursts without a kind sort after every kind.
            if (index.column() == Label)
                return labels.value(index.row());
            // Giving int's maximum to rows without a kind places them after every kind in
            // ascending order.
            return kind > 0 ? kind : std::numeric_limits<int>::max();
        case IndexRole:
            return index.row();
        case Qt::DecorationRole:
            // The kind's colour, as the strip and the outline draw it.
            if (index.column() == Kind && kind > 0)
                return QColor(kindColour(kind, 0));
            return QVariant();
        case Qt::TextAlignmentRole:
            return index.column() == Label ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                           : QVariant(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return QVariant();
        }
    }
    switch (role) {
    case Qt::DisplayRole:
        return text(burst, index.column());
    case SortRole: {
        if (index.column() == Class)
            return modulationName(burst.modulation);
        // Unknown values sort after every known one.
        const double v = value(burst, index.column());
        // Using double's maximum instead of NaN keeps the proxy's comparisons ordered.
        return std::isfinite(v) ? v : std::numeric_limits<double>::max();
    }
    case IndexRole:
        return index.row();
    case Qt::TextAlignmentRole:
        return index.column() == Class ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant BurstTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and roles other than display fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Time: return tr("Time");
    case Duration: return tr("Duration");
    case Frequency: return tr("Frequency");
    case Bandwidth: return tr("Bandwidth");
    case Snr: return tr("SNR");
    case Class: return tr("Class");
    case SymbolRate: return tr("Symbol rate");
    case Kind: return tr("Kind");
    case Label: return tr("Label");
    default: return QVariant();
    }
}
