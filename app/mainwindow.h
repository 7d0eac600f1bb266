#pragma once

#include "complexsample.h"
#include "markerrecord.h"
#include "session.h"
#include "ui_mainwindow.h"

#include <QMainWindow>
#include <QMap>
#include <QVector>

class BurstsDock;
struct Burst;
#include <memory>

class BusyIndicator;
class DBitStrip;
class DDemodPanel;
class SpanDemodulator;
struct DemodHint;
class DOverview;
class DRAWFormatAsDialog;
class DRuler;
class Overview;
class QDockWidget;
class QAction;
class QMenu;
class QLabel;
class QTimer;

class QSettings;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Opening and reading: the operations every file and block change ends in.
    void openSignalFile(const QString &_fileName, int _sampleRate);
    void readBlock(qint64 _first, qint64 _count);

    // What the user has open lives in the session; the window shows it and forwards to it.
    Session &currentSession() { return *session; }
    const Session &currentSession() const { return *session; }

    // Read-only views of the window's state, for the program's tests and tools.
    const QString &currentFilePath() const { return session->recording().path; }
    qint64 currentSampleRate() const { return sampleRate; }
    int currentResolution() const { return session->hasRecording() ? session->recording().resolution : 0; }
    qint64 currentSampleCount() const { return session->recording().sampleCount; }
    qint64 currentFirstSample() const { return session->firstSample(); }
    const SampleBlock &currentBlock() const { return session->block(); }
    const QVector<float> &currentFrameData() const { return session->frameData(); }
    const MarkerList &currentFileMarkers() const { return session->fileMarkers(); }
    QMenu *currentMarkerMenu() const { return markerMenu; }
    const QString &currentPreambleFile() const { return session->preambleFile(); }
    const Ui_MainWindow &form() const { return ui; }
    // The rulers beside the sonogram (frequency, time), the spectrum (frequency, level) and the
    // detector (time), in that order.
    const QVector<DRuler *> &currentRulers() const { return rulers; }
    QAction *rulersAction() const { return actionRulers; }
    QAction *brightnessAction() const { return actionBrightness; }
    QMenu *colourMapMenuShown() const { return colourMapMenu; }
    DOverview *overviewStrip() const { return overviewView; }
    DRuler *overviewTimeRuler() const { return overviewRuler; }
    QDockWidget *overviewDockWidget() const { return overviewDock; }
    Overview *currentOverview() const { return overview; }
    BusyIndicator *busyIndicator() const { return busy; }
    BusyIndicator *blockBusyIndicator() const { return blockBusy; }
    BusyIndicator *searchBusyIndicator() const { return searchBusy; }
    BusyIndicator *burstBusyIndicator() const { return burstBusy; }
    BurstsDock *burstsDockWidget() const { return burstsDock; }
    // The status bar's word on the last thing done (a save, a step), empty once it has aged.
    QString feedbackText() const;
    // What lies under the pointer over the sonogram, the spectrum or the detector.
    QString pointerReadoutText() const;

    // Demodulates recording samples _start .. _start + _samples - 1 (moving the block there when
    // it lies elsewhere) and shows the result over the detector, in the bit strip and in the
    // Demodulation panel. A burst's measurements, when known, go in _hint (hintOfBurst).
    void demodulateSpan(qint64 _start, qint64 _samples);
    void demodulateSpan(qint64 _start, qint64 _samples, const DemodHint &_hint);
    SpanDemodulator *spanDemodulator() const { return demodulator; }
    DBitStrip *bitStrip() const { return demodStrip; }
    DDemodPanel *demodPanel() const { return demodPanelWidget; }
    QDockWidget *demodDockWidget() const { return demodDock; }
    QAction *demodulateAction() const { return actionDemodulate; }
    BusyIndicator *demodBusyIndicator() const { return demodBusy; }

protected:
    void dropEvent(QDropEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_actionAbout_triggered();
    void on_actionOpen_triggered();
    void on_actionTest_triggered();
    void on_actionHideTitle_triggered(bool _visible);
    void on_actionShowGrid_triggered(bool _showGrid);
    void on_prevBlockToolButton_clicked();
    void on_nextBlockToolButton_clicked();
    void on_sizeBlockLineEdit_returnPressed();
    void on_numBlockLineEdit_returnPressed();
    void on_actionPrevFile_triggered();
    void on_actionNextFile_triggered();
    void on_actionSave_triggered();
    void on_actionSaveSigmf_triggered();
    void on_checkBoxInv_clicked(bool checked);
    void on_actionPreamble_triggered();
    void on_sonogramWidget_sigAltPosChanged(int _y, int _x);
    void on_sonogramWidget_sigAltDPosChanged(int _dy, int _dx);
    void on_sonogramWidget_sigPosXChanged(int _freq);
    void on_spinBoxCFreq_valueChanged(double _d);
    void on_spectrWidget_sigAltPosChanged(double _y, int _x);
    void on_spectrWidget_sigAltDPosChanged(double _dy, int _dx);
    void on_actionZoom_triggered(bool _zoomAll);
    void on_actionPos_triggered(bool _isPosFromFileVisible);
    void slotShortcutF11();
    void on_actionLockBrightness_triggered(bool checked);
    void on_brightSlider_valueChanged(int value);
    void slotMarkerMenu_triggered();
    void removeMarkers(QVector<quint64> &positionsToRemove);
    void slotPreambleSettings();
    void slotFindInRecording();
    void slotRecordingSearchProgress(qint64 _done, qint64 _total);
    void slotRecordingSearchFinished(int _status, const QString &_reason);
    void slotSaveFoundMarkers();
    void slotNextMarker();
    void slotPreviousMarker();
    void slotRulersToggled(bool _shown);
    void slotBrightnessToggled(bool _shown);
    void slotOverviewBlockChosen(qint64 _sample);
    void slotColourMapChosen(int _map);
    void slotDemodulate();

private:
    // start-up (mainwindow.cpp)
    void completeToolBar();
    void connectViews();
    void insertViewMenus();
    void handleCommandLine();

    // the overview and the busy indicator (mainwindow_overview.cpp)
    void installOverview();
    void showOverviewBlock();
    void showOverviewTicks();

    // rulers, brightness and the first layout (mainwindow_pictures.cpp)
    void installRulers();
    void insertPictureActions();
    void loadPictureSettings(const QSettings &settings);
    void savePictureSettings(QSettings &settings) const;
    void shareDockHeights();
    void showRulerOrigins();

    // the colour map of the sonogram and the density pictures (mainwindow_colourmap.cpp)
    void installColourMapMenu();
    void loadColourMapSetting(const QSettings &settings);
    void saveColourMapSetting(QSettings &settings) const;
    // demodulation of a span of the block (mainwindow_demod.cpp)
    void installDemodulation();
    void showDemodulation();
    void demodulatePending();
    void demodulateBurst(const Burst &_burst, qint64 _blockStart, qint64 _blockSize);
    void showDemodulationRunning();
    void cancelDemodulation();
    void showBitHovered(qint64 _start, qint64 _samples);

    // settings (mainwindow_settings.cpp)
    void loadSettings();
    void loadViewModes();
    void saveSettings();
    void applyDockTitles(bool _visible);

    // files (mainwindow_files.cpp)
    void showFileInfo();
    // Completes what the files do not say of a recording with the format dialog; false when the
    // user cancels.
    bool askMissingFormat(Recording &_recording);
    void showOpenFailure(const QString &_path, const QString &_reason);
    void showOpenWarnings(const RecordingDescription &_described);
    void stepFile(bool _next);
    qint64 blockStartField() const;
    qint64 blockSizeField() const;
    void showBlockStart(qint64 _start);

    // the session's announcements (mainwindow_block.cpp, mainwindow_markers.cpp)
    void connectSession();
    void showBlock();
    void showBlockFields();
    void showBlockMarkers(const MarkerList &_markers);
    void showCorrelation();
    void reportBlockRead(const BlockReadResult &_read, qint64 _count);
    void cancelBlockRead();

    // the search through the recording and stepping through markers (mainwindow_search.cpp)
    void createSearchActions();
    void installFeedback();
    void tellUser(const QString &_text);
    static QString countedMarkers(int _count);
    void stepToMarker(bool _next);

    // the bursts of the recording (mainwindow_bursts.cpp)
    void createBurstActions();
    void findBursts();
    void burstSearchFinished(int _status, const QString &_reason);
    void showBursts();
    void showBurstOutline();
    void goToBurst(int _index);
    void stepToBurst(bool _next);
    void saveBursts();
    void showBurstKinds();
    void labelBurstKind(int _index);
    void labelBurst(int _index);
    void removeBurstLabel(int _index);
    void saveBurstAnnotations();
    void openAnnotationsPair(const QString &_metaPath);
    void exportBursts();
    void burstExportFinished(int _written, const QString &_folder, const QString &_reason, bool _cancelled);

    // markers (mainwindow_markers.cpp)
    void refreshMarkers();
    void resetMarkerDisplay();
    void rebuildMarkerMenu();

    Ui_MainWindow ui;

    // The open recording, its block, frame data, markers and search.
    Session *session = nullptr;

    // what the window remembers between files (settings)
    QString recentFilePath;
    qint64 sampleRate = 0;  // the rate of the open file; before one, the rate the dialog proposes

    // view switches
    bool titleVisible = false;
    bool showGrid = false;
    bool zoomAll = false;

    QMenu *markerMenu = nullptr;

    DRAWFormatAsDialog *rawFormatDialog = nullptr;

    QAction *actionPreambleSettings = nullptr;
    QAction *actionFindInRecording = nullptr;
    QAction *actionSaveFoundMarkers = nullptr;
    QAction *actionNextMarker = nullptr;
    QAction *actionPreviousMarker = nullptr;
    QLabel *feedbackLabel = nullptr;
    QLabel *pointerLabel = nullptr;
    QTimer *feedbackTimer = nullptr;
    // rulers and brightness
    QAction *actionRulers = nullptr;
    QAction *actionBrightness = nullptr;
    QMenu *colourMapMenu = nullptr;
    QVector<DRuler *> rulers;
    DRuler *sonoFrequencyRuler = nullptr;
    DRuler *sonoTimeRuler = nullptr;
    DRuler *spectrFrequencyRuler = nullptr;
    DRuler *spectrLevelRuler = nullptr;
    DRuler *detectorTimeRuler = nullptr;

    // the whole recording at a glance
    Overview *overview = nullptr;
    DOverview *overviewView = nullptr;
    DRuler *overviewRuler = nullptr;
    // What the strip's ticks were last made of, so that an unchanged list is not gone through.
    struct OverviewTickSource
    {
        bool valid = false;
        bool fileShown = false;
        MarkerList file;
        QVector<qint64> found;
        QMap<uint, bool> groups;
    } overviewTicksFrom;
    QDockWidget *overviewDock = nullptr;
    BusyIndicator *busy = nullptr;
    // Jobs of their own, so that they show side by side with the overview: a block read on the
    // worker and a search of the whole recording.
    BusyIndicator *blockBusy = nullptr;
    BusyIndicator *searchBusy = nullptr;

    // the bursts: the list lives in the session, the dock shows it
    BurstsDock *burstsDock = nullptr;
    BusyIndicator *burstBusy = nullptr;
    QAction *actionFindBursts = nullptr;
    QAction *actionNextBurst = nullptr;
    QAction *actionPreviousBurst = nullptr;
    QAction *actionSaveBursts = nullptr;
    QAction *actionExportBursts = nullptr;
    QAction *actionSaveAnnotations = nullptr;
    QString exportFolder;  // where the last burst export went
    int currentBurst = -1;  // index into the session's shown bursts of the one outlined
    // demodulation
    SpanDemodulator *demodulator = nullptr;
    DBitStrip *demodStrip = nullptr;
    DDemodPanel *demodPanelWidget = nullptr;
    QDockWidget *demodDock = nullptr;
    QAction *actionDemodulate = nullptr;
    BusyIndicator *demodBusy = nullptr;
    struct PendingSpan;
    std::shared_ptr<PendingSpan> pendingDemod;  // a span waiting for the block that holds it
};
