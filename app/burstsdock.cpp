/*
 * Lays out the dock: a row of filter fields, a kind legend that scrolls sideways, and a table
 * showing a BurstTableModel through a sorting proxy. Any edit of a field or of the class choice
 * emits filterChanged with the whole filter as filter() reads it. Rows always pass through the
 * proxy: source row indexes leave by signals and come in through selectBurst. The selecting flag
 * is set around changes made in code, so rowChosen does not announce them as the user's.
 */
#include "burstsdock.h"

#include "bursttablemodel.h"
#include "kindlegendbar.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// An empty or unreadable field bounds nothing: def.
double fieldValue(const QLineEdit *field, double def)
{
    // The default locale reads the number, so a decimal comma parses where that locale uses one.
    // Empty or unreadable text leaves ok false and gives def.
    bool ok = false;
    const double v = QLocale().toDouble(field->text().trimmed(), &ok);
    return ok ? v : def;
}

}  // namespace

BurstsDock::BurstsDock(QWidget *parent) : QDockWidget(tr("Bursts"), parent)
{
    setObjectName(QStringLiteral("dockBursts"));
    auto *contents = new QWidget(this);
    auto *column = new QVBoxLayout(contents);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);

    filterRow = new QWidget(contents);
    auto *row = new QHBoxLayout(filterRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(tr("kHz from"), filterRow));
    lowField = addNumberField(QStringLiteral("burstLowField"), tr("Lowest centre frequency shown, in kHz"));
    row->addWidget(lowField);
    row->addWidget(new QLabel(tr("to"), filterRow));
    highField = addNumberField(QStringLiteral("burstHighField"), tr("Highest centre frequency shown, in kHz"));
    row->addWidget(highField);
    row->addWidget(new QLabel(tr("SNR ≥"), filterRow));
    snrField = addNumberField(QStringLiteral("burstSnrField"), tr("Least SNR shown, in dB"));
    row->addWidget(snrField);
    row->addWidget(new QLabel(tr("ms ≥"), filterRow));
    durationField = addNumberField(QStringLiteral("burstDurationField"), tr("Least duration shown, in ms"));
    row->addWidget(durationField);
    classField = new QComboBox(filterRow);
    classField->setObjectName(QStringLiteral("burstClassField"));
    // Item data -1 stands for any class. filter() treats any negative value that way, so a
    // modulation whose int value were negative would read as any class.
    classField->addItem(tr("any class"), -1);
    for (Modulation m : {Modulation::Ook, Modulation::Fsk, Modulation::Psk, Modulation::Cw, Modulation::Unknown})
        classField->addItem(modulationName(m), int(m));
    connect(classField, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { emit filterChanged(filter()); });
    row->addWidget(classField);
    row->addStretch();
    column->addWidget(filterRow);

    // Hidden until the bursts have kinds: the dock looks as it did before them.
    legend = new KindLegendBar(contents);
    legend->setObjectName(QStringLiteral("burstKindLegend"));
    legendArea = new QScrollArea(contents);
    legendArea->setObjectName(QStringLiteral("burstKindLegendArea"));
    legendArea->setWidget(legend);
    legendArea->setFrameShape(QFrame::NoFrame);
    legendArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    legendArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The height is fixed at the legend plus a horizontal scroll bar, so the bar that a long
    // legend brings up neither covers the entries nor resizes the dock.
    legendArea->setFixedHeight(legend->sizeHint().height() + legendArea->horizontalScrollBar()->sizeHint().height());
    legendArea->hide();
    column->addWidget(legendArea);

    rows = new BurstTableModel(this);
    sorted = new QSortFilterProxyModel(this);
    sorted->setSourceModel(rows);
    // The proxy sorts by the model's SortRole rather than the shown text, so times and frequencies
    // sort as numbers and unknown values sort last.
    sorted->setSortRole(BurstTableModel::SortRole);
    view = new QTableView(contents);
    view->setObjectName(QStringLiteral("burstTable"));
    view->setModel(sorted);
    view->setSortingEnabled(true);
    view->sortByColumn(BurstTableModel::Time, Qt::AscendingOrder);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(view);
    setWidget(contents);

    // Only changes of the current row are watched, and rowChosen drops those made while selecting
    // is set.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &BurstsDock::rowChosen);

    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    addRowAction(tr("Label Kind..."), QStringLiteral("actionLabelKind"), &BurstsDock::labelKindRequested);
    addRowAction(tr("Label Burst..."), QStringLiteral("actionLabelBurst"), &BurstsDock::labelBurstRequested);
    addRowAction(tr("Remove Label"), QStringLiteral("actionRemoveLabel"), &BurstsDock::removeLabelRequested);
}

void BurstsDock::addRowAction(const QString &_text, const QString &_name, void (BurstsDock::*_signal)(int))
{
    // Each action is parented to the view and added to it, so it appears in the view's
    // ActionsContextMenu.
    auto *action = new QAction(_text, view);
    action->setObjectName(_name);
    view->addAction(action);
    connect(action, &QAction::triggered, this, [this, _signal] {
        // The current index belongs to the proxy. Mapping it to the source gives the row of the
        // list setBursts received, whatever the sort order.
        const QModelIndex current = view->selectionModel()->currentIndex();
        if (current.isValid())
            emit(this->*_signal)(sorted->mapToSource(current).row());
    });
}

void BurstsDock::setKinds(const QVector<int> &_kinds, const QVector<QString> &_labels)
{
    rows->setKinds(_kinds, _labels);
    legend->setEntries(kindLegend(_kinds, _labels));
    // The legend hides whenever the kinds yield no entries, as with an empty kinds vector.
    legendArea->setVisible(!legend->entries().isEmpty());
}

QLineEdit *BurstsDock::addNumberField(const QString &_name, const QString &_tip)
{
    auto *field = new QLineEdit(filterRow);
    field->setObjectName(_name);
    field->setToolTip(_tip);
    field->setPlaceholderText(tr("any"));
    field->setValidator(new QDoubleValidator(field));
    // Sized to fit eleven characters such as 1234567.890, plus padding.
    field->setMaximumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0000000.000")) + 8);
    connect(field, &QLineEdit::textChanged, this, [this] { emit filterChanged(filter()); });
    return field;
}

BurstFilter BurstsDock::filter() const
{
    BurstFilter f;
    // The open default is divided by 1000 before the kHz-to-Hz multiplication, so an empty field
    // comes back as ±open. Typed text such as 433.92 becomes 433920 Hz.
    f.lowHz = fieldValue(lowField, -BurstFilter::open / 1e3) * 1e3;
    f.highHz = fieldValue(highField, BurstFilter::open / 1e3) * 1e3;
    f.minSnrDb = fieldValue(snrField, -BurstFilter::open);
    // Typed in ms, stored in seconds: 2.5 becomes 0.0025. An empty field gives 0, which bounds
    // nothing.
    f.minDurationS = fieldValue(durationField, 0.0) / 1e3;
    const int modulation = classField->currentData().toInt();
    f.anyModulation = modulation < 0;
    if (!f.anyModulation)
        f.modulation = Modulation(modulation);
    return f;
}

void BurstsDock::setBursts(const QVector<Burst> &_bursts, qint64 _sampleRate, double _centreHz)
{
    // The model reset can change the current row, and the flag keeps that from being reported as
    // the user's choice.
    selecting = true;
    rows->setBursts(_bursts, _sampleRate, _centreHz);
    selecting = false;
}

void BurstsDock::selectBurst(int _index)
{
    selecting = true;
    const QModelIndex source = rows->index(_index, 0);
    // A burst hidden from the proxy, or an index such as -1 with no row, maps to an invalid index,
    // so the selection is cleared instead.
    const QModelIndex shown = sorted->mapFromSource(source);
    if (shown.isValid()) {
        view->selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->scrollTo(shown);
    } else {
        view->selectionModel()->clearSelection();
    }
    selecting = false;
}

void BurstsDock::rowChosen()
{
    if (selecting)
        return;
    const QModelIndex current = view->selectionModel()->currentIndex();
    if (current.isValid())
        emit burstChosen(sorted->mapToSource(current).row());
}
