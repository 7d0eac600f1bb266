/*
 * Runs an export of the shown bursts on the session's burst job runner, taking either every shown
 * burst or only those of one kind. The worker lambda and the finished lambda share one Outcome.
 * The worker fills in the written files and any reason, and the finished handler reports them
 * after startBurstExport has returned. Progress and the final count reach listeners as signals.
 */
#include "session.h"

#include <new>

Session::BurstExportStart Session::startBurstExport(int _kind, const QString &_folder,
                                                    const BurstExportSettings &_settings)
{
    if (burstJobs_.isBusy())
        return BurstExportStart::Busy;
    QVector<AnnotatedBurst> chosen;
    for (int shown = 0; shown < shownBurstIndices_.size(); ++shown) {
        const AnnotatedBurst burst = annotatedBurst(shownBurstIndices_[shown]);
        // A kind of zero or below takes every shown burst. With _kind 3, only bursts of kind 3 are
        // taken.
        if (_kind <= 0 || burst.kind == _kind)
            chosen.append(burst);
    }
    if (chosen.isEmpty())
        return BurstExportStart::Nothing;
    struct Outcome
    {
        QStringList written;
        QString reason;
    };
    auto outcome = std::make_shared<Outcome>();
    JobRunner::Job job;
    job.name = QStringLiteral("Exporting the bursts");
    // The work lambda does not capture this: it gets the recording, the chosen bursts, the folder
    // and the settings by value, so it reads no session member while it runs.
    job.work = [outcome, chosen, folder = _folder, settings = _settings,
                recording = recording_](JobContext &context) {
        try {
            exportBurstPairs(recording, chosen, folder, settings, &outcome->written, &outcome->reason,
                             &context.progress);
        } catch (const std::bad_alloc &) {
            outcome->reason = QStringLiteral("%1: out of memory exporting the bursts").arg(folder);
        }
    };
    job.progressed = [this](qint64 _done, qint64 _total) { emit burstExportProgress(_done, _total); };
    job.finished = [this, outcome, folder = _folder](bool _cancelled) {
        emit burstExportFinished(outcome->written.size(), folder, outcome->reason, _cancelled);
    };
    burstJobs_.start(std::move(job));
    return BurstExportStart::Started;
}
