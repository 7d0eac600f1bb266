/*
 * Adds a View submenu of exclusive, checkable colour maps and applies the chosen one to the
 * sonogram and, as a density palette, to the detector and the phase plane. The choice is kept in
 * QSettings as the map's word. slotColourMapChosen runs both for menu clicks and when loading, and
 * it checks the matching entry by object name so that the menu agrees with a map loaded from
 * settings.
 */
#include "mainwindow.h"

#include "colourmap.h"

#include <QActionGroup>
#include <QMenu>
#include <QSettings>

namespace {
const QString colourMapKey = QStringLiteral("View/ColourMap");
} // namespace

// View → Colour Map: one checkable entry per map, the classic green first and checked.
void MainWindow::installColourMapMenu()
{
    colourMapMenu = new QMenu(tr("Colour Map"), this);
    colourMapMenu->setObjectName(QStringLiteral("menuColourMap"));
    auto *group = new QActionGroup(colourMapMenu);
    group->setExclusive(true);
    for (ColourMap map : colourMaps()) {
        QAction *action = colourMapMenu->addAction(tr(colourMapTitle(map).toUtf8().constData()));
        action->setObjectName(QStringLiteral("actionColourMap_") + colourMapWord(map));
        action->setCheckable(true);
        action->setChecked(map == ColourMap::Classic);
        action->setActionGroup(group);
        connect(action, &QAction::triggered, this, [this, map] { slotColourMapChosen(int(map)); });
    }
    const QList<QAction *> entries = ui.menuSettings->actions();
    // Placed right after the rulers entry; when that entry is last, value() returns null and
    // insertMenu appends the submenu at the end.
    ui.menuSettings->insertMenu(entries.value(entries.indexOf(actionRulers) + 1), colourMapMenu);
}

void MainWindow::slotColourMapChosen(int _map)
{
    const auto map = ColourMap(_map);
    ui.sonogramWidget->setColourMap(map);
    const QVector<QRgb> density = densityPaletteOf(map);
    ui.detectorWidget->setDensityPalette(density);
    ui.phasePlanWidget->setDensityPalette(density);
    // Entry names are built from the same prefix and word as in the menu, so exactly the chosen
    // map's entry matches.
    for (QAction *action : colourMapMenu->actions())
        if (action->objectName() == QStringLiteral("actionColourMap_") + colourMapWord(map))
            action->setChecked(true);
}

// A word no map has (a settings file from elsewhere, edited by hand) keeps the classic map.
void MainWindow::loadColourMapSetting(const QSettings &settings)
{
    ColourMap map = ColourMap::Classic;
    // colourMapOfWord gets map by reference, already set to Classic; that value stands when the
    // stored word names no map.
    colourMapOfWord(settings.value(colourMapKey, colourMapWord(map)).toString(), map);
    slotColourMapChosen(int(map));
}

void MainWindow::saveColourMapSetting(QSettings &settings) const
{
    settings.setValue(colourMapKey, colourMapWord(ui.sonogramWidget->colourMap()));
}
