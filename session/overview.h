#pragma once

#include "jobrunner.h"
#include "overviewcolumns.h"
#include "overviewscan.h"
#include "recording.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QVector>

// The overview of a whole recording, computed in a worker thread in chunks so that the window
// stays responsive (a 10 GB file fills in over seconds while the user works). Partial results
// arrive as they are made; a finished overview is kept per file in memory and used again until
// the file changes its size or time.
class Overview : public QObject
{
    Q_OBJECT

public:
    explicit Overview(QObject *parent = nullptr);
    ~Overview() override;

    // Most bins an overview keeps; a strip of any width merges them into its columns.
    static constexpr int kMaxBins = 4096;
    // Samples read per chunk: the worker reports and looks for a cancel between chunks.
    static constexpr qint64 kChunkSamples = kOverviewChunkSamples;

    // Starts (or finds in the cache) the overview of the recording. A running computation of
    // another recording is cancelled first. Nothing happens for the recording already shown,
    // unless its file has changed.
    void show(const Recording &_recording);
    // Stops the computation; what was computed stays shown and is not cached.
    void cancel();
    // Forgets every cached overview and stops the computation.
    void clear();

    bool isRunning() const { return job.isRunning(); }
    double progress() const { return progress_; }
    qint64 sampleCount() const { return sampleCount_; }
    const QVector<OverviewBin> &bins() const { return bins_; }
    const QString &path() const { return key.path; }

signals:
    // New bins are in (partial while running).
    void changed();
    // The computation started, went on, or ended (finished or cancelled).
    void progressChanged(double _fraction);
    void started();
    void finished(bool _complete);

private:
    struct FileKey
    {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        int resolution = 0;
        qint64 dataOffset = 0;
        qint64 dataBytes = -1;
        bool operator==(const FileKey &other) const
        {
            return path == other.path && size == other.size && modified == other.modified &&
                   resolution == other.resolution && dataOffset == other.dataOffset &&
                   dataBytes == other.dataBytes;
        }
    };
    static FileKey keyOf(const Recording &recording);
    void takeChunk(const QVector<OverviewBin> &bins, double fraction);
    void finish(const QVector<OverviewBin> &bins);

    FileKey key;
    Recording recording_;
    qint64 sampleCount_ = 0;
    QVector<OverviewBin> bins_;
    double progress_ = 0.0;
    QHash<QString, QPair<FileKey, QVector<OverviewBin>>> cache;

    JobRunner job;
};
