#pragma once

#include "blockfile.h"
#include "burst.h"
#include "burstexport.h"
#include "burstfilter.h"
#include "burstlabels.h"
#include "burstoutline.h"
#include "blockproducts.h"
#include "complexsample.h"
#include "demodulation.h"
#include "folderstep.h"
#include "frameengine.h"
#include "inputfiles.h"
#include "jobprogress.h"
#include "jobrunner.h"
#include "markerindex.h"
#include "markerrecord.h"
#include "preamblesettings.h"
#include "recording.h"
#include "sigmfmeta.h"
#include "recordingsearch.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QVector>

#include <memory>

struct BlockJob;
struct RecordingDescription;

Q_DECLARE_METATYPE(BlockReadResult)

// What a preamble search of the current block came to; the front end decides how to say it.
struct PreambleSearchOutcome
{
    enum Status {
        NoBlock,             // nothing open, or an empty block: nothing happens
        NoPreambleFile,      // no file at the preamble path
        PreambleTooLong,     // the preamble is longer than the block: never read
        PreambleUnreadable,  // the preamble file cannot be opened
        EmptyPreamble,       // fewer than 4 bytes: not one preamble sample
        PreambleUnusable,    // all zero or constant: nothing of it to match
        OutOfMemory,         // the search would not fit in memory
        NotCorrelated,       // the correlation could not be had: nothing happens
        NotFound,            // scored, nothing at or above the threshold
        Found,
    };
    Status status = NoBlock;
    QVector<int> positions;  // block positions where a preamble starts (Found)
    QString reason;          // why the preamble was refused, or the search did not fit
};

// Everything a user has open, beneath whatever shows it: the recording, the block read from it
// with the Inv flag and the centre-frequency shift, the frame data with the settings that made
// it, the markers of the marker file with their colour groups, and the preamble search. The
// window and the command line both drive one of these; neither holds this state itself.
//
// Every change is announced through a signal, emitted before the call that caused it returns, so
// a front end that reacts to blockChanged sees the block, its first sample and its frame data
// exactly as the read left them.
class Session : public QObject
{
    Q_OBJECT

public:
    explicit Session(QObject *parent = nullptr);
    ~Session() override;

    // ---- the recording
    // Makes the recording current; its sample count is taken from the file as it is now. A file
    // that is no regular file or cannot be read is refused: false, nothing changes, and _reason
    // says why.
    bool openRecording(const Recording &_recording, QString *_reason = nullptr);
    // Moves to the neighbouring recording of the same type in the folder, keeping the format and
    // rate. False (and nothing changes) when there is no neighbour, or when the neighbour cannot
    // be read; then _reason says why. _described receives what its files said of it, its
    // warnings included.
    bool stepRecording(FolderStep _step, QString *_reason = nullptr, RecordingDescription *_described = nullptr);
    // Takes the file's current size: a recording that shrank or grew while open changes its
    // sample count (sampleCountChanged). Every block read does this first, and a read on the
    // worker again when it is done.
    void updateSampleCount();
    const Recording &recording() const { return recording_; }
    bool hasRecording() const { return !recording_.path.isEmpty(); }

    // ---- how the block is read
    void setInverted(bool _inverted) { inverted_ = _inverted; }
    bool inverted() const { return inverted_; }
    void setCenterFrequency(double _hz) { centerFreq_ = _hz; }
    double centerFrequency() const { return centerFreq_; }

    // ---- the block
    // Reads samples _first .. _first + _count - 1, converts them, applies Inv and the shift,
    // computes the frame data with the current frame settings and announces blockChanged, then
    // puts back the shown file markers of the new block. On failure nothing changes and nothing
    // is announced; the result says why.
    BlockReadResult readBlock(qint64 _first, qint64 _count);
    const SampleBlock &block() const { return block_; }
    qint64 firstSample() const { return firstSample_; }
    qint64 fileSamplesAtRead() const { return fileSamplesAtRead_; }

    // ---- blocks too big to read between two frames
    // Larger blocks than this are read and computed on a worker thread; smaller ones by readBlock.
    static constexpr qint64 kSynchronousBlockLimit = qint64(1) << 20;
    // Reads the block on a worker thread and returns at once: blockProgress reports the work,
    // and when it is done the block and its frame data replace the current ones together and
    // blockChanged is announced, as readBlock would. A failure is announced by blockReadFailed
    // and changes nothing. A newer request (or readBlock) supersedes a running one: its result
    // is dropped, and of several requests made meanwhile only the last is read. A block that
    // would not fit in the available memory is refused before anything is allocated.
    void startBlockRead(qint64 _first, qint64 _count);
    // True while a worker reads or computes a block whose result is still wanted, or a request
    // waits for its turn.
    bool blockReadRunning() const;
    // Stops the worker's read (and drops a request waiting for its turn): nothing of it is taken
    // in, the current block stays, and blockReadIdle is announced.
    void cancelBlockRead();
    // What the views make of every block: they declare it here, the Session has it made with each
    // block (on the worker with a large one) and offers it while blockChanged is announced.
    BlockProducts &blockProducts() { return products_; }

    // ---- the frame data of the block
    // Makes the frame data that of the current block under _settings, which become the frame
    // settings; nothing is computed when it already is. An empty block leaves the frame data as it was.
    void computeFrames(const FrameSettings &_settings);
    // The settings the next block's frame data is computed under, without computing anything now.
    void setFrameSettings(const FrameSettings &_settings);
    const QVector<float> &frameData() const { return frameData_; }
    // The storage itself, for a view that reads it in place and must not see it move.
    QVector<float> *frameDataBuffer() { return &frameData_; }
    // The frame settings: those the frame data was made under once a block is in, and those the
    // next block's is made under.
    const FrameSettings &frameSettings() const { return frameSettings_; }
    // The block with its frame data and the settings that made them, for whatever works on both.
    BlockFrames blockFrames() const { return BlockFrames{block_, frameData_, frameSettings_}; }

    // ---- the markers of the marker file
    enum class MarkerLoad { Hidden, NoFile, Unreadable, Read };
    // Shows (reading the marker file anew) or hides the file markers of the current recording.
    // A marker file that is no regular file or cannot be read gives Unreadable, and _reason says
    // why; the views keep what they had.
    MarkerLoad setFileMarkersVisible(bool _visible, QString *_reason = nullptr);
    bool fileMarkersVisible() const { return markersVisible_; }
    // Forgets the file markers and their groups, as before the first file.
    void resetFileMarkers();
    // The file the markers come from and are deleted in: the .pos file beside the recording, or
    // for a SigMF recording its metadata, whose annotations are the markers.
    QString markerFilePath() const;
    const MarkerList &fileMarkers() const { return fileMarkers_; }
    const QMap<uint, QString> &markerLabels() const { return markerLabels_; }
    const QMap<uint, bool> &markerGroupsVisible() const { return markerColorVisible_; }
    // Shows or hides one colour group (unknown colours are ignored), then refreshes.
    void setMarkerGroupVisible(uint _color, bool _visible);
    // The shown file markers inside the block, positions counted from its first sample.
    MarkerList blockFileMarkers() const;
    // Hands the shown file markers of the block to the views; nothing while they are hidden.
    void refreshMarkers();
    // Deletes the markers at these block positions from the list and from the marker file.
    // The positions are made absolute in place. When the file cannot be read or rewritten, the
    // markers stay in the list and are shown again, and false is returned with the reason.
    bool removeMarkers(QVector<quint64> &_positions, QString *_reason = nullptr);

    // ---- saving the block
    // The files no output may replace: the recording, its SigMF partners, its marker file and
    // the preamble file.
    QVector<InputFile> inputFiles() const { return inputFilesOf(recording_, preamFilePath_); }
    // The metadata Save Block as SigMF writes for the block: rate, the RF of its 0 Hz (the
    // capture centre moved by the shift, down for an inverted block), where it came from, and the
    // file markers inside it as annotations.
    SigmfBlockDescription sigmfBlockDescription() const;
    // Writes the block as a SigMF pair beside path (x.sigmf-data and x.sigmf-meta, path being
    // either of them or x); false with reason when the pair could not be written or either file
    // is one of inputFiles().
    bool saveBlockAsSigmf(const QString &_path, QString *_reason) const;

    // ---- the preamble search
    void setPreambleFile(const QString &_path) { preamFilePath_ = _path; }
    const QString &preambleFile() const { return preamFilePath_; }
    void setPreambleSettings(const PreambleSearchSettings &_settings) { preambleSettings_ = _settings; }
    const PreambleSearchSettings &preambleSettings() const { return preambleSettings_; }
    // Scores every block position against the preamble file, keeps the scores (correlationTrace,
    // one per block position; correlationChanged) and marks the positions found (searchResults,
    // blockMarkersChanged).
    PreambleSearchOutcome searchPreamble();
    const QVector<float> &correlationTrace() const { return correlationTrace_; }
    const MarkerList &searchResults() const { return searchResults_; }

    // ---- the search through the whole recording
    // Refused: the preamble is longer than the recording, all zero or constant, or the search
    // would not fit in memory; the reason says which, with the sizes.
    enum class RecordingSearchStart { Started, NoRecording, Busy, NoPreambleFile, PreambleUnreadable, EmptyPreamble, Refused };
    // Starts searching the whole recording for the preamble file in a worker thread, with the
    // block's Inv and centre shift and the preamble settings. Progress and the end arrive as
    // signals on this object's thread; the results then replace the previous ones (a search cut
    // short by the file shrinking keeps what it found, and the sample count is taken anew).
    // _reason says why the search did not start, where there is more to say than the status.
    RecordingSearchStart startRecordingSearch(QString *_reason = nullptr);
    // Asks a running search to stop; it ends with the status Cancelled and changes nothing.
    void cancelRecordingSearch();
    bool recordingSearchRunning() const;
    // The positions the last finished search found (absolute, ascending). They are shown with the
    // markers of every block they fall in, until the next search or another recording.
    const QVector<qint64> &recordingResults() const { return recordingResults_; }
    // Appends the results to the marker file under the label "Preamble" (atomically; the lines
    // already there stay as they are), then reads the marker file anew if it is shown.
    bool saveRecordingResults(QString *_error);
    // Every marker position a user sees, absolute: the shown file markers and the search results.
    QVector<qint64> shownMarkerPositions() const;

    // ---- the bursts of the whole recording
    enum class BurstSearchStart { Started, NoRecording, Busy };
    // Finds every burst of the recording (as it is on disk, without Inv or the centre shift) in a
    // worker thread. Progress and the end arrive as signals on this object's thread; the bursts
    // then replace the previous ones. A cancelled or failed search leaves none.
    BurstSearchStart startBurstSearch();
    // Asks a running search to stop; it ends with the status Cancelled.
    void cancelBurstSearch();
    bool burstSearchRunning() const;
    // Every burst the last search found, by start.
    const QVector<Burst> &bursts() const { return bursts_; }
    // The bursts the filter passes, by start: those listed, drawn, stepped through and saved.
    void setBurstFilter(const BurstFilter &_filter);
    const BurstFilter &burstFilter() const { return burstFilter_; }
    const QVector<Burst> &shownBursts() const { return shownBursts_; }
    // Where a burst lies in the current block, as its Inv flag and centre shift show it.
    BurstOutline burstOutline(const Burst &_burst) const;
    // Appends the shown bursts to the marker file under the label "Burst": lines of the .pos file,
    // or annotations of a SigMF recording's metadata (with the measurements). Atomically, what
    // the file holds staying as it is; then the marker file is read anew if it is shown. False
    // with the reason when the file cannot be read or written, and then it is unchanged.
    bool saveBurstsAsMarkers(QString *_error);
    // The kind (1 the largest, 0 none) and label of each shown burst, in the shown order; the
    // search groups what it finds by measurements and bits.
    int shownBurstKind(int _shown) const;
    QString shownBurstLabel(int _shown) const;
    // False with the reason, nothing changed, for an empty or all-space label.
    bool labelBurstKind(int _kind, const QString &_label, QString *_reason);
    bool labelShownBurst(int _shown, const QString &_label, QString *_reason);
    void removeShownBurstLabel(int _shown);
    // Every burst found, with its kind, label and bits, as SigMF annotations: into a SigMF
    // recording's metadata, else a new .sigmf-meta beside the recording (annotationsPath()).
    bool saveBurstAnnotations(QString *_error);
    QString annotationsPath() const;
    // The bursts found with their bits and labels, kept over opening the same samples anew (as
    // the SigMF pair their annotations made); restoring them keeps the filter.
    struct FoundBursts
    {
        QVector<Burst> bursts;
        QVector<Demodulation> bits;
        BurstLabels labels;
    };
    FoundBursts foundBursts() const { return {bursts_, burstBits_, burstLabels_}; }
    void restoreFoundBursts(const FoundBursts &_found);
    // Writes each shown burst of kind _kind (0: each shown burst) as a SigMF pair of its own into
    // _folder, in a worker thread (one burst job at a time: Busy while a search runs);
    // burstExportProgress and burstExportFinished follow. Nothing when no shown burst is of _kind.
    enum class BurstExportStart { Started, Nothing, Busy };
    BurstExportStart startBurstExport(int _kind, const QString &_folder, const BurstExportSettings &_settings);

public slots:
    // The sonogram's announcements of its frame settings, which the Session follows.
    void slotWindowSize(int _ws);
    void slotWindowKind(int _win);
    void slotPowFactor(int _pow);
    void slotLogMode(int _log);

signals:
    // How far a burst search has come (in any unit).
    void burstSearchProgress(qint64 _done, qint64 _total);
    // A burst search ended; _status is a BurstScanResult::Status, _reason says why it failed.
    void burstSearchFinished(int _status, const QString &_reason);
    // The burst list or its filter changed: shownBursts() is new.
    void burstsChanged();
    // A label was given or removed; the list is the same.
    void burstLabelsChanged();
    void burstExportProgress(qint64 _done, qint64 _total);
    // An export of bursts ended: _written pairs are in _folder; _reason (naming the file) says
    // why it stopped early, empty when it did not fail.
    void burstExportFinished(int _written, const QString &_folder, const QString &_reason, bool _cancelled);
    // How far a whole-recording search has come (in scored positions).
    void recordingSearchProgress(qint64 _done, qint64 _total);
    // A whole-recording search ended; _status is a RecordingSearchResult::Status, _reason says
    // why it failed.
    void recordingSearchFinished(int _status, const QString &_reason);
    // How far the worker's block has come, in any unit; done == total at the end.
    void blockProgress(qint64 _done, qint64 _total);
    // No worker reads any more (finished, failed or superseded without a successor).
    void blockReadIdle();
    // A block could not be read or would not fit in memory; the current block stays as it was.
    void blockReadFailed(const BlockReadResult &_result, qint64 _count);
    // A recording was opened or stepped to; the block is not read yet.
    void recordingChanged();
    // The recording's file changed size while open: its sample count is new.
    void sampleCountChanged();
    // A new block (and its frame data) is in place.
    void blockChanged();
    // The markers both views should show for the current block, positions block-relative.
    void blockMarkersChanged(const MarkerList &_markers);
    // The marker file was read: its colour groups and labels are new.
    void markerGroupsChanged();
    // A search left a new correlation trace.
    void correlationChanged();

private:
    void refreshSampleCount();
    MarkerList blockFoundMarkers() const;
    MarkerList blockMarkers() const;
    void forgetRecordingSearch();
    void forgetBursts();
    AnnotatedBurst annotatedBurst(int _index) const;
    void filterShownBursts();
    void finishRecordingSearch(const RecordingSearchResult &_result, bool _cancelled);
    void finishBlockJob(BlockJob &_job, bool _cancelled);
    void cancelBlockJobs();
    void applyBlock(qint64 _first, qint64 _fileSamples);
    // What a block read on the GUI thread does first: takes the file's current size (a changed
    // count is announced) and refuses a block that would not fit in the available memory before
    // anything is allocated. The status is Read when the read may go on.
    BlockReadResult prepareBlockRead(qint64 _count);

    Recording recording_;
    bool inverted_ = false;
    double centerFreq_ = 0.0;

    SampleBlock block_;
    qint64 firstSample_ = 0;
    qint64 fileSamplesAtRead_ = 0;

    QVector<float> frameData_;
    FrameSettings frameSettings_;
    bool framesCurrent_ = false;  // frameData_ belongs to block_ under frameSettings_

    bool markersVisible_ = false;
    MarkerList fileMarkers_;
    MarkerIndex fileMarkerIndex_;  // fileMarkers_ by position, for the markers of a block
    QMap<uint, QString> markerLabels_;
    QMap<uint, bool> markerColorVisible_;

    BlockProducts products_;
    // The storage of the block and frame data that the last worker's result replaced, handed to
    // the next worker so that stepping with one large size allocates (and faults in) nothing.
    SampleBlock spareBlock_;
    QVector<float> spareFrameData_;

    QString preamFilePath_;
    PreambleSearchSettings preambleSettings_;
    QVector<float> correlationTrace_;
    MarkerList searchResults_;

    QVector<qint64> recordingResults_;

    // Destroyed first: a job still running is stopped and waited for before anything else goes.
    JobRunner blockJobs_;
    JobRunner searchJobs_;

    QVector<Burst> bursts_;
    BurstFilter burstFilter_;
    QVector<Burst> shownBursts_;
    QVector<int> shownBurstIndices_;  // of each shown burst in bursts_
    QVector<Demodulation> burstBits_;
    BurstLabels burstLabels_;
    // Declared last, so destroyed first: its job never outlives the list it fills.
    JobRunner burstJobs_;
};
