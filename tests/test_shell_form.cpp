// The main window as it stands after start-up without a file: actions, menus, tool bar,
// read-out panel, docks, frames and the connections other parts rely on.
#include "windowtestmain.h"

#include "dbitstrip.h"
#include "ddetector.h"
#include "dphaseplan.h"
#include "dsono.h"
#include "dspectr.h"
#include "dspinbox.h"
#include "druler.h"
#include "mainwindow.h"

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace {

// What the form shows of an action: its object name, or "|" for a separator, or ">Title" for
// a submenu, or "[objectName]" for a widget placed in a tool bar.
QStringList describe(const QList<QAction *> &actions, const QToolBar *toolBar = nullptr)
{
    // Tool bar widgets are listed by their widget's name only when the action itself is unnamed. A
    // named action shown as a tool button, such as actionLockBrightness, keeps its own name.
    QStringList out;
    for (QAction *a : actions) {
        if (a->isSeparator())
            out << QStringLiteral("|");
        else if (a->menu())
            out << QStringLiteral(">") + a->menu()->title();
        else if (toolBar && toolBar->widgetForAction(a) && a->objectName().isEmpty())
            out << QStringLiteral("[") + toolBar->widgetForAction(a)->objectName() + QStringLiteral("]");
        else
            out << a->objectName();
    }
    return out;
}

QImage iconImage(const QIcon &icon)
{
    // Renders at 24x24 and converts to ARGB32, so two icons compare by their pixels and not by how
    // each pixmap is stored.
    return icon.pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// NameStyle and ValueStyle differ only in the font weight field.
const char *const NameStyle = "color: rgb(217, 108, 0);\nfont: 87 10pt \"Arial\";";
const char *const ValueStyle = "color: rgb(217, 108, 0);\nfont: 10pt \"Arial\";";

} // namespace

class TestShellForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindow> window;

    // Valid only between init and cleanup, while a window exists.
    const Ui_MainWindow &ui() const { return window->form(); }

private slots:
    void init()
    {
        // No settings from an earlier run: the window must show its defaults.
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                      + QStringLiteral("/Tarvix.ini"));
        // Each test function gets its own window, destroyed in cleanup, so showing or closing it
        // in one test leaves nothing for the next.
        window = std::make_unique<MainWindow>();
    }
    void cleanup() { window.reset(); }

    void windowItself()
    {
        QCOMPARE(window->objectName(), QStringLiteral("MainWindow"));
        QCOMPARE(window->size(), QSize(1065, 715));
        QCOMPARE(window->windowTitle(), QStringLiteral("Tarvix"));
        QVERIFY(!window->windowIcon().isNull());
        // The icon must render the same pixels as the resource icon_t64.png.
        QCOMPARE(iconImage(window->windowIcon()), iconImage(QIcon(QStringLiteral(":/img/icon_t64.png"))));
        QVERIFY(window->acceptDrops());
    }

    // A non-empty icon column names the resource ":/img/<icon>.png", and an empty one means the
    // action has no icon.
    void actions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("open") << "actionOpen" << "Open..." << "Ctrl+O" << "fileopen" << false << true;
        QTest::newRow("close") << "actionClose" << "Exit" << "Ctrl+Q" << "" << false << true;
        QTest::newRow("about") << "actionAbout" << "About" << "" << "" << false << true;
        QTest::newRow("test") << "actionTest" << "Find preamble" << "Space" << "find" << false << true;
        QTest::newRow("title") << "actionHideTitle" << "Title" << "" << "title" << true << true;
        QTest::newRow("grid") << "actionShowGrid" << "Grid" << "" << "grid" << true << true;
        QTest::newRow("next file") << "actionNextFile" << "Next File" << "Ctrl+Right" << "" << false << true;
        QTest::newRow("prev file") << "actionPrevFile" << "Prev File" << "Ctrl+Left" << "" << false << true;
        QTest::newRow("preamble") << "actionPreamble" << "Preamble..." << "" << "" << false << true;
        QTest::newRow("zoom") << "actionZoom" << "Zoom" << "" << "zoom" << true << true;
        QTest::newRow("markers") << "actionPos" << "Markers" << "M" << "marker" << true << true;
        QTest::newRow("save") << "actionSave" << "Save Block..." << "Ctrl+S" << "save" << false << true;
        // Nothing to lock before the first block is read.
        QTest::newRow("lock") << "actionLockBrightness" << "Lock brightness" << "L" << "brightness" << true << false;
    }

    void actions()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, shortcut);
        QFETCH(QString, icon);
        QFETCH(bool, checkable);
        QFETCH(bool, enabled);
        // Only direct children count, so the action must be owned by the window itself.
        auto *action = window->findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
        QVERIFY(action);
        QCOMPARE(action->text(), text);
        QCOMPARE(action->shortcut(), QKeySequence(shortcut));
        // WindowShortcut makes each shortcut act only while this window is active.
        QCOMPARE(action->shortcutContext(), Qt::WindowShortcut);
        QCOMPARE(action->isCheckable(), checkable);
        if (checkable)
            QVERIFY(!action->isChecked()); // all switches start off without settings
        QCOMPARE(action->isEnabled(), enabled);
        if (icon.isEmpty()) {
            QVERIFY(action->icon().isNull());
        } else {
            QVERIFY(!action->icon().isNull());
            const QImage drawn = iconImage(action->icon());
            QCOMPARE(drawn, iconImage(QIcon(QStringLiteral(":/img/%1.png").arg(icon))));
            // A drawing, not an empty square.
            int opaque = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    opaque += qAlpha(drawn.pixel(x, y)) > 0;
            QVERIFY(opaque > 20);
        }
    }

    void actionsInOrderOfCreationAndToolTip()
    {
        QStringList names;
        // Direct children come back in creation order, and only names starting with "action" are
        // kept. The comparison is exact, so actionShowBursts from the View menu is not a direct
        // child of the window.
        for (QAction *a : window->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
            if (a->objectName().startsWith(QLatin1String("action")))
                names << a->objectName();
        QCOMPARE(names, (QStringList{"actionOpen", "actionClose", "actionAbout", "actionTest", "actionHideTitle",
                                     "actionShowGrid", "actionNextFile", "actionPrevFile", "actionPreamble",
                                     "actionZoom", "actionPos", "actionSave", "actionSaveSigmf",
                                     "actionLockBrightness",
                                     // the View entries the constructor adds after the form's
                                     "actionRulers", "actionBrightness",
                                     // the search entries of the File menu
                                     "actionPreambleSettings", "actionFindInRecording", "actionSaveFoundMarkers",
                                     "actionNextMarker", "actionPreviousMarker",
                                     // the bursts' entries of the View menu
                                     "actionFindBursts", "actionNextBurst", "actionPreviousBurst",
                                     "actionSaveBursts", "actionSaveAnnotations", "actionExportBursts",
                                     // the window's key D, in no menu
                                     "actionDemodulate"}));
        // The tool tip differs from the menu text "Preamble...".
        QCOMPARE(ui().actionPreamble->toolTip(), QStringLiteral("Set preamble"));
    }

    void menus()
    {
        QCOMPARE(describe(ui().menuBar->actions()), (QStringList{">File", ">View", ">Help"}));
        QCOMPARE(ui().menuFile->objectName(), QStringLiteral("menuFile"));
        QCOMPARE(ui().menuSettings->objectName(), QStringLiteral("menuSettings"));
        QCOMPARE(ui().menuHelp->objectName(), QStringLiteral("menuHelp"));
        QCOMPARE(describe(ui().menuFile->actions()),
                 (QStringList{"actionOpen", "actionPrevFile", "actionNextFile", "actionPreamble",
                              "actionPreambleSettings", "actionFindInRecording", "actionSaveFoundMarkers",
                              "actionNextMarker", "actionPreviousMarker", "|", "actionSave", "actionSaveSigmf", "|",
                              "actionClose"}));
        // menuSettings carries the ">View" title of the menu bar. Its first three entries are
        // submenus, and viewMenusAreTheViewsOwn checks them by pointer.
        QCOMPARE(describe(ui().menuSettings->actions()),
                 (QStringList{">Sonogramma", ">Spectrum", ">Detector", "|", "actionHideTitle", "actionShowGrid",
                              "actionZoom", "actionPos", "actionRulers", ">Colour Map", "|", "actionLockBrightness",
                              "actionBrightness", "|", "actionFindBursts", "actionNextBurst",
                              "actionPreviousBurst", "actionSaveBursts", "actionSaveAnnotations", "actionExportBursts",
                              "actionShowBursts"}));
        QCOMPARE(describe(ui().menuHelp->actions()), QStringList{"actionAbout"});
    }

    // The View menu holds the views' own menus, not copies: a choice there is a choice in the view.
    void viewMenusAreTheViewsOwn()
    {
        const QList<QAction *> entries = ui().menuSettings->actions();
        // Compares pointers: the entry's menu must be the very menu object the sonogram, spectrum
        // or detector holds.
        QCOMPARE(entries.at(0)->menu(), ui().sonogramWidget->menu());
        QCOMPARE(entries.at(1)->menu(), ui().spectrWidget->modeMenu);
        QCOMPARE(entries.at(2)->menu(), ui().detectorWidget->modeMenu);
    }

    void toolBar()
    {
        QToolBar *bar = ui().toolBar;
        QCOMPARE(bar->windowTitle(), QStringLiteral("ToolBar"));
        QCOMPARE(window->toolBarArea(bar), Qt::TopToolBarArea);
        const QStringList entries = describe(bar->actions(), bar);
        // Entries 0 to 10 are checked as a block. Entry 12, the unnamed spacer, is left out of the
        // text checks and examined as a widget below.
        QCOMPARE(entries.mid(0, 11),
                 (QStringList{"actionOpen", "actionSave", "actionTest", "|", "actionPos", "actionShowGrid",
                              "actionZoom", "actionHideTitle", "|", "[frameCFreq]", "|"}));
        QCOMPARE(entries.value(11), QStringLiteral("[blockFrame]"));
        QCOMPARE(entries.value(13), QStringLiteral("actionLockBrightness"));
        // Fourteen entries in all, so nothing may follow the lock button.
        QCOMPARE(entries.size(), 14);

        // The frames were moved out of the sonogram into the bar.
        QCOMPARE(ui().frameCFreq->parentWidget(), bar);
        QCOMPARE(ui().blockFrame->parentWidget(), bar);

        // The spacer: one stretch in a tight box, expanding sideways.
        QWidget *spacer = bar->widgetForAction(bar->actions().at(12));
        QVERIFY(spacer);
        QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
        auto *box = qobject_cast<QHBoxLayout *>(spacer->layout());
        QVERIFY(box);
        QCOMPARE(box->contentsMargins(), QMargins(0, 0, 0, 0));
        QCOMPARE(box->spacing(), 0);
        QCOMPARE(box->count(), 1);
        QVERIFY(box->itemAt(0)->spacerItem());
    }

    void lockButtonSitsAtTheRightEnd()
    {
        // The window is shown so that the tool bar lays out and the widgets get real positions.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QToolBar *bar = ui().toolBar;
        QWidget *lock = bar->widgetForAction(ui().actionLockBrightness);
        QVERIFY(lock && lock->isVisible());
        QWidget *block = ui().blockFrame;
        // Both edges are mapped into tool bar coordinates. The gap must exceed 100 px, and the
        // lock must end within 30 px of the bar's right edge.
        const int lockLeft = lock->mapTo(bar, QPoint(0, 0)).x();
        const int blockRight = block->mapTo(bar, QPoint(block->width(), 0)).x();
        QVERIFY2(lockLeft - blockRight > 100, "the spacer should push the lock button away from the block frame");
        QVERIFY(bar->width() - (lockLeft + lock->width()) < 30);
    }

    void centralArea()
    {
        QCOMPARE(window->centralWidget(), ui().centralwidget);
        QGridLayout *grid = ui().gridLayout;
        QCOMPARE(grid->spacing(), 0);
        QCOMPARE(grid->contentsMargins(), QMargins(0, 0, 0, 0));
        // The sonogram with its frequency ruler above and its time ruler at the left, the read-out
        // panel below across both columns.
        QCOMPARE(grid->itemAtPosition(1, 1)->widget(), static_cast<QWidget *>(ui().sonogramWidget));
        // currentRulers() lists the frequency ruler first, above the sonogram at row 0, and the
        // time ruler second, left of it in column 0.
        QCOMPARE(grid->itemAtPosition(0, 1)->widget(), static_cast<QWidget *>(window->currentRulers().at(0)));
        QCOMPARE(grid->itemAtPosition(1, 0)->widget(), static_cast<QWidget *>(window->currentRulers().at(1)));
        // infoFrame spans both columns of row 2, so both cells return it.
        QCOMPARE(grid->itemAtPosition(2, 0)->widget(), static_cast<QWidget *>(ui().infoFrame));
        QCOMPARE(grid->itemAtPosition(2, 1)->widget(), static_cast<QWidget *>(ui().infoFrame));

        DSono *sono = ui().sonogramWidget;
        QCOMPARE(sono->minimumSize(), QSize(512, 0));
        QVERIFY(sono->hasMouseTracking());
        QCOMPARE(sono->focusPolicy(), Qt::ClickFocus);

        QFrame *info = ui().infoFrame;
        QCOMPARE(info->frameShape(), QFrame::StyledPanel);
        QCOMPARE(info->frameShadow(), QFrame::Raised);
        QCOMPARE(info->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        QCOMPARE(info->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(info->minimumSize(), QSize(512, 35));
        QCOMPARE(info->maximumHeight(), 45);
        QCOMPARE(info->styleSheet(), QStringLiteral("background-color: rgb(30, 30, 26);"));
    }

    void readOutPanel_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::newRow("F") << 0 << 0 << "horizontalLayout_7" << "label_f" << "F [Hz]:" << "label_fv";
        QTest::newRow("T") << 0 << 1 << "horizontalLayout_5" << "label_t" << "T [ms]:" << "label_tv";
        QTest::newRow("L") << 0 << 2 << "horizontalLayout_3" << "label_l" << "L [dB]:" << "label_lv";
        QTest::newRow("Fs") << 0 << 3 << "horizontalLayout" << "label_fs" << "Fs:" << "label_fsv";
        QTest::newRow("dF") << 2 << 0 << "horizontalLayout_6" << "label_df" << "dF [Hz]:" << "label_dfv";
        QTest::newRow("dT") << 2 << 1 << "horizontalLayout_4" << "label_dt" << "dT [ms]:" << "label_dtv";
        QTest::newRow("dL") << 2 << 2 << "horizontalLayout_2" << "label_dl" << "dL [dB]:" << "label_dlv";
        QTest::newRow("Ts") << 2 << 3 << "horizontalLayout_10" << "label_ts" << "Ts:" << "label_tsv";
    }

    void readOutPanel()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, box);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, value);
        // The read-out grid uses rows 0 and 2, with columns 0 to 3 from F to Fs and from dF to Ts.
        QGridLayout *grid = ui().gridLayout_3;
        QCOMPARE(grid->spacing(), 2);
        QCOMPARE(grid->contentsMargins(), QMargins(0, 0, 0, 0));
        QLayoutItem *cell = grid->itemAtPosition(row, column);
        QVERIFY(cell && cell->layout());
        QCOMPARE(cell->layout()->objectName(), box);
        // The capture centre's "RF:" and its value sit beside Fs, hidden until a centre is known.
        QCOMPARE(cell->layout()->count(), value == QLatin1String("label_fsv") ? 4 : 2);
        auto *nameLabel = qobject_cast<QLabel *>(cell->layout()->itemAt(0)->widget());
        auto *valueLabel = qobject_cast<QLabel *>(cell->layout()->itemAt(1)->widget());
        QVERIFY(nameLabel && valueLabel);
        QCOMPARE(nameLabel->objectName(), name);
        QCOMPARE(nameLabel->text(), text);
        QCOMPARE(nameLabel->alignment(), Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
        QCOMPARE(nameLabel->styleSheet(), QString::fromLatin1(NameStyle));
        QCOMPARE(valueLabel->objectName(), value);
        QVERIFY(valueLabel->text().isEmpty());
        // label_tsv alone uses the bold name style. The other value labels use ValueStyle.
        QCOMPARE(valueLabel->styleSheet(),
                 QString::fromLatin1(value == QLatin1String("label_tsv") ? NameStyle : ValueStyle));
    }

    void docks_data()
    {
        QTest::addColumn<QString>("dock");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("area");
        QTest::addColumn<QString>("contents");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<bool>("tracking");
        // The area is compared both with the allowed areas and with the dock's current area, so
        // each dock is allowed in exactly the one area it sits in.
        QTest::newRow("spectrum") << "dockWidget" << "Spectrum" << int(Qt::TopDockWidgetArea) << "dockWidgetContents"
                                  << "gridLayout_2" << "spectrWidget" << QSize(532, 130) << true;
        // The detector tracks the pointer for the status bar's hover read-out.
        QTest::newRow("detector") << "dockWidget2" << "Detector" << int(Qt::BottomDockWidgetArea)
                                  << "dockWidgetContents2" << "gridLayout_4" << "detectorWidget" << QSize(60, 60)
                                  << true;
        QTest::newRow("phase plane") << "dockWidget3" << "PhasePlan" << int(Qt::BottomDockWidgetArea)
                                     << "dockWidgetContents3" << "gridLayout_5" << "phasePlanWidget" << QSize(60, 60)
                                     << false;
    }

    void docks()
    {
        QFETCH(QString, dock);
        QFETCH(QString, title);
        QFETCH(int, area);
        QFETCH(QString, contents);
        QFETCH(QString, layout);
        QFETCH(QString, view);
        QFETCH(QSize, minimum);
        QFETCH(bool, tracking);
        auto *d = window->findChild<QDockWidget *>(dock);
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), title);
        QCOMPARE(int(d->allowedAreas()), area);
        QCOMPARE(int(window->dockWidgetArea(d)), area);
        QCOMPARE(d->widget()->objectName(), contents);
        auto *grid = qobject_cast<QGridLayout *>(d->widget()->layout());
        QVERIFY(grid);
        QCOMPARE(grid->objectName(), layout);
        QCOMPARE(grid->spacing(), 0);
        QCOMPARE(grid->contentsMargins(), QMargins(0, 0, 0, 0));
        // The view first, then its rulers (the phase plane has none) and, under the detector, the
        // bit strip of a demodulation, hidden while there is none.
        QVERIFY(grid->count() >= 1);
        // Each item after the view must be a ruler from currentRulers(), or, under the detector
        // only, the bit strip while it is hidden.
        for (int i = 1; i < grid->count(); ++i) {
            QWidget *item = grid->itemAt(i)->widget();
            const bool strip = item == window->bitStrip() && view == QLatin1String("detectorWidget") && item->isHidden();
            QVERIFY(strip || window->currentRulers().contains(qobject_cast<DRuler *>(item)));
        }
        QWidget *v = grid->itemAt(0)->widget();
        QCOMPARE(v->objectName(), view);
        QCOMPARE(v->minimumSize(), minimum);
        QCOMPARE(v->hasMouseTracking(), tracking);
        QCOMPARE(v->focusPolicy(), Qt::ClickFocus);
    }

    void framesBeforeAFile()
    {
        // The block and centre-frequency frames stay disabled, and the brightness frame stays
        // hidden, until a file is opened.
        QVERIFY(!ui().blockFrame->isEnabled());
        QVERIFY(!ui().frameCFreq->isEnabled());
        QVERIFY(ui().brightFrame->isHidden());
        QVERIFY(ui().labelBright->isHidden());
        QCOMPARE(ui().brightSlider->minimum(), -100);
        QCOMPARE(ui().brightSlider->maximum(), 100);
        QCOMPARE(ui().brightSlider->orientation(), Qt::Horizontal);
        QCOMPARE(ui().brightFrame->maximumWidth(), 300);

        // Block frame
        QCOMPARE(ui().blockFrame->maximumWidth(), 300);
        QCOMPARE(ui().blockFrame->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(ui().labelBlock->text(), QStringLiteral("Block:"));
        QVERIFY(ui().labelBlock->font().bold());
        QCOMPARE(ui().sizeBlockLineEdit->text(), QStringLiteral("200000"));
        // In an input mask, each "0" allows one digit but does not require it: up to nine digits
        // for the size and 22 for the start.
        QCOMPARE(ui().sizeBlockLineEdit->inputMask(), QStringLiteral("000000000"));
        QCOMPARE(ui().sizeBlockLineEdit->toolTip(), QStringLiteral("block size (sample)"));
        QCOMPARE(ui().sizeBlockLineEdit->minimumWidth(), 100);
        QCOMPARE(ui().numBlockLineEdit->text(), QStringLiteral("0"));
        QCOMPARE(ui().numBlockLineEdit->inputMask(), QStringLiteral("0000000000000000000000"));
        QCOMPARE(ui().numBlockLineEdit->toolTip(), QStringLiteral("block begin (sample)"));
        QCOMPARE(ui().numBlockLineEdit->minimumWidth(), 100);

        QToolButton *prev = ui().prevBlockToolButton;
        QToolButton *next = ui().nextBlockToolButton;
        QCOMPARE(prev->shortcut(), QKeySequence(QStringLiteral("Left")));
        QCOMPARE(next->shortcut(), QKeySequence(QStringLiteral("Right")));
        QCOMPARE(iconImage(prev->icon()), iconImage(QIcon(QStringLiteral(":/img/left.png"))));
        QCOMPARE(iconImage(next->icon()), iconImage(QIcon(QStringLiteral(":/img/right.png"))));
        for (QToolButton *b : {prev, next}) {
            QVERIFY(b->autoRaise());
            QVERIFY(b->autoRepeat());
            QCOMPARE(b->focusPolicy(), Qt::ClickFocus);
            QCOMPARE(b->text(), QStringLiteral("..."));
        }
        // A fresh QToolButton supplies the default repeat timing. prev must keep it, while next
        // must use 500 ms and 200 ms.
        QToolButton plain;
        QCOMPARE(prev->autoRepeatDelay(), plain.autoRepeatDelay());
        QCOMPARE(prev->autoRepeatInterval(), plain.autoRepeatInterval());
        QCOMPARE(next->autoRepeatDelay(), 500);
        QCOMPARE(next->autoRepeatInterval(), 200);

        // Centre-frequency frame
        QCOMPARE(ui().frameCFreq->maximumWidth(), 300);
        QCOMPARE(ui().checkBoxInv->text(), QStringLiteral("Inv"));
        QVERIFY(ui().checkBoxInv->font().bold());
        QVERIFY(!ui().checkBoxInv->isChecked());
        QCOMPARE(ui().labelCFreq->text(), QStringLiteral("Fc:"));
        QCOMPARE(ui().line->frameShape(), QFrame::VLine);
        DSpinBox *fc = ui().spinBoxCFreq;
        QCOMPARE(fc->decimals(), 3);
        QCOMPARE(fc->minimum(), -9999999999.99);
        QCOMPARE(fc->maximum(), 9999999999.99);
        QCOMPARE(fc->value(), 0.0);
        // The order of the centre-frequency row's widgets, compared by object name.
        const QStringList order = {"checkBoxInv", "line", "labelCFreq", "spinBoxCFreq"};
        QHBoxLayout *row = ui().horizontalLayout_9;
        QCOMPARE(row->count(), order.size());
        for (int i = 0; i < order.size(); ++i)
            QCOMPARE(row->itemAt(i)->widget()->objectName(), order.at(i));
    }

    // Explicit connections: disconnecting succeeds only for a connection that was made.
    void explicitConnections()
    {
        const Ui_MainWindow &f = ui();
        // Each successful disconnect also removes the connection, which does no harm because
        // cleanup destroys the window.
        QVERIFY(QObject::disconnect(f.sonogramWidget, &DSono::sigPosY_changed, f.spectrWidget,
                                    &DSpectr::slotWSNumber));
        QVERIFY(QObject::disconnect(f.sonogramWidget, &DSono::sigFFT_ws_changed, f.spectrWidget,
                                    &DSpectr::slotFFT_ws_set));
        QVERIFY(QObject::disconnect(f.sonogramWidget, &DSono::sigFFT_log_changed, f.spectrWidget,
                                    &DSpectr::slotFFT_log_set));
        QVERIFY(QObject::disconnect(f.sonogramWidget, &DSono::sigSpectrChanged, f.spectrWidget,
                                    &DSpectr::slotSpectrChanged));
        // removeMarkers is private: any connection from the signal to the window counts.
        QVERIFY(QObject::disconnect(f.detectorWidget, SIGNAL(markersToRemove(QVector<quint64>&)), window.get(),
                                    nullptr));

        QShortcut *f11 = nullptr;
        // The F11 shortcut is found among the window's shortcuts by its key, not by name. If more
        // than one matches, the last one is kept.
        for (QShortcut *s : window->findChildren<QShortcut *>())
            if (s->key() == QKeySequence(Qt::Key_F11))
                f11 = s;
        QVERIFY(f11);
        QVERIFY(QObject::disconnect(f11, SIGNAL(activated()), window.get(), nullptr));
    }

    void exitClosesTheWindow()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Triggering the Exit action must hide the shown window.
        ui().actionClose->trigger();
        QVERIFY(!window->isVisible());
    }

    void ctrlQClosesTheWindow()
    {
        window->show();
        // The window must be active, not just exposed, because the shortcut uses WindowShortcut
        // context.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!window->isVisible());
    }

    // Connections by name: a renamed slot or a changed signal signature silently breaks them.
    void connectionsByName_data()
    {
        // Each row is named after its slot. The slots follow the on_<object>_<signal> form of
        // connections made by object name.
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<QByteArray>("slot");
        auto row = [](const char *sender, const char *signal, const char *slot) {
            QTest::newRow(slot) << QString::fromLatin1(sender) << QByteArray(signal) << QByteArray(slot);
        };
        row("actionAbout", "triggered()", "on_actionAbout_triggered()");
        row("actionOpen", "triggered()", "on_actionOpen_triggered()");
        row("actionTest", "triggered()", "on_actionTest_triggered()");
        row("actionHideTitle", "triggered(bool)", "on_actionHideTitle_triggered(bool)");
        row("actionShowGrid", "triggered(bool)", "on_actionShowGrid_triggered(bool)");
        row("prevBlockToolButton", "clicked()", "on_prevBlockToolButton_clicked()");
        row("nextBlockToolButton", "clicked()", "on_nextBlockToolButton_clicked()");
        row("sizeBlockLineEdit", "returnPressed()", "on_sizeBlockLineEdit_returnPressed()");
        row("numBlockLineEdit", "returnPressed()", "on_numBlockLineEdit_returnPressed()");
        row("actionPrevFile", "triggered()", "on_actionPrevFile_triggered()");
        row("actionNextFile", "triggered()", "on_actionNextFile_triggered()");
        row("actionSave", "triggered()", "on_actionSave_triggered()");
        row("checkBoxInv", "clicked(bool)", "on_checkBoxInv_clicked(bool)");
        row("actionPreamble", "triggered()", "on_actionPreamble_triggered()");
        row("sonogramWidget", "sigAltPosChanged(int,int)", "on_sonogramWidget_sigAltPosChanged(int,int)");
        row("sonogramWidget", "sigAltDPosChanged(int,int)", "on_sonogramWidget_sigAltDPosChanged(int,int)");
        row("sonogramWidget", "sigPosXChanged(int)", "on_sonogramWidget_sigPosXChanged(int)");
        row("spinBoxCFreq", "valueChanged(double)", "on_spinBoxCFreq_valueChanged(double)");
        row("spectrWidget", "sigAltPosChanged(double,int)", "on_spectrWidget_sigAltPosChanged(double,int)");
        row("spectrWidget", "sigAltDPosChanged(double,int)", "on_spectrWidget_sigAltDPosChanged(double,int)");
        row("actionZoom", "triggered(bool)", "on_actionZoom_triggered(bool)");
        row("actionPos", "triggered(bool)", "on_actionPos_triggered(bool)");
        row("actionLockBrightness", "triggered(bool)", "on_actionLockBrightness_triggered(bool)");
        row("brightSlider", "valueChanged(int)", "on_brightSlider_valueChanged(int)");
    }

    void connectionsByName()
    {
        QFETCH(QString, sender);
        QFETCH(QByteArray, signal);
        QFETCH(QByteArray, slot);
        QObject *from = window->findChild<QObject *>(sender);
        QVERIFY(from);
        // Prepends the same codes that the SIGNAL and SLOT macros add, so the string-based
        // disconnect can find the connection.
        const QByteArray signalCode = QByteArray::number(QSIGNAL_CODE) + signal;
        const QByteArray slotCode = QByteArray::number(QSLOT_CODE) + slot;
        QVERIFY(QObject::disconnect(from, signalCode.constData(), window.get(), slotCode.constData()));
        // Exactly once: a second connection would run the slot twice.
        QVERIFY(!QObject::disconnect(from, signalCode.constData(), window.get(), slotCode.constData()));
    }
};

TARVIX_WINDOW_TEST_MAIN(TestShellForm)
#include "test_shell_form.moc"
