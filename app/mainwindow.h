#pragma once

#include "complexsample.h"
#include "markerrecord.h"
#include "preamblesettings.h"
#include "ui_mainwindow.h"

#include <QMainWindow>
#include <QMap>
#include <QVector>

class DRAWFormatAsDialog;
class QMenu;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Opening and reading: the operations every file and block change ends in.
    void openSignalFile(const QString &_fileName, int _sampleRate);
    void readBlock(qint64 _first, qint64 _count);

    // Read-only views of the window's state, for the program's tests and tools.
    const QString &currentFilePath() const { return filePath; }
    qint64 currentSampleRate() const { return sampleRate; }
    int currentResolution() const { return resolution; }
    qint64 currentSampleCount() const { return allSmplCount; }
    qint64 currentFirstSample() const { return firstSample; }
    const SampleBlock &currentBlock() const { return block; }
    const QVector<float> &currentFrameData() const { return frameData; }
    const MarkerList &currentFileMarkers() const { return fileMarkers; }
    QMenu *currentMarkerMenu() const { return markerMenu; }
    const QString &currentPreambleFile() const { return preamFilePath; }
    const Ui_MainWindow &form() const { return ui; }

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

private:
    // start-up (mainwindow.cpp)
    void completeToolBar();
    void connectViews();
    void insertViewMenus();
    void handleCommandLine();

    // settings (mainwindow_settings.cpp)
    void loadSettings();
    void saveSettings();
    void applyDockTitles(bool _visible);

    // files (mainwindow_files.cpp)
    void showFileInfo();
    void stepFile(bool _next);
    qint64 blockStartField() const;
    qint64 blockSizeField() const;
    void showBlockStart(qint64 _start);

    // markers (mainwindow_markers.cpp)
    QString markerFilePath() const;
    void refreshMarkers();
    void resetMarkerDisplay();
    void rebuildMarkerMenu();

    Ui_MainWindow ui;

    // file state
    QString filePath;
    QString recentFilePath;
    QString preamFilePath;
    qint64 sampleRate = 0;
    int resolution = 0;
    qint64 allSmplCount = 0;
    qint64 firstSample = 0;
    SampleBlock block;
    QVector<float> frameData;
    double centerFreq = 0.0;
    bool inverted = false;

    // view switches
    bool titleVisible = false;
    bool showGrid = false;
    bool zoomAll = false;

    // markers
    bool markersVisible = false;
    MarkerList fileMarkers;
    QMap<uint, QString> markerLabels;
    QMap<uint, bool> markerColorVisible;
    QMenu *markerMenu = nullptr;

    // preamble search
    QVector<float> correlationTrace;
    PreambleSearchSettings preambleSettings;

    DRAWFormatAsDialog *rawFormatDialog = nullptr;
};
