#pragma once

#include "jobrunner.h"
#include "spandemodulation.h"

#include <QObject>
#include <QString>

class Session;

// Demodulates a span of the session's block and holds what it came to until the block changes:
// a short span at once, a long one on a worker thread (the latest request winning).
class SpanDemodulator : public QObject
{
    Q_OBJECT

public:
    // Longer spans are demodulated on the worker.
    static constexpr qint64 kInlineLimit = qint64(1) << 15;

    explicit SpanDemodulator(Session &session, QObject *parent = nullptr);

    // Demodulates samples start .. start + samples - 1 of the block (counted from its first
    // sample). False, with the reason, when there is no block, the span is not inside it or is
    // shorter than two samples, or the work would not fit in memory; the result stays as it was.
    // The overrides in force are used.
    bool demodulate(qint64 start, qint64 samples, const DemodHint &hint = DemodHint(), QString *reason = nullptr);
    // Forgets the result (changed is announced when there was one) and any work still running.
    void clear();
    // Stops the work on the worker; nothing of it is taken in and the result stays as it was.
    void cancel();

    // The user's class, coding and rate, used as given (unknown ones stay the demodulation's
    // own). They stay until changed; a change demodulates the span asked for last again.
    void setOverrides(const DemodSettings &overrides);
    const DemodSettings &overrides() const { return overrides_; }

    bool hasResult() const { return hasResult_; }
    const SpanDemodulation &result() const { return result_; }
    bool running() const { return jobs_.isRunning(); }

signals:
    // A result arrived, or went with clear() or a new block.
    void changed();
    // Work on the worker began or ended (done, cancelled or dropped): running() is new.
    void runningChanged();

private:
    struct Request
    {
        qint64 start = 0;
        qint64 samples = 0;
        DemodHint hint;
    };

    void accept(SpanDemodulation result, const Request &request);
    void stopWorker(bool drop);

    Session &session_;
    SpanDemodulation result_;
    bool hasResult_ = false;
    DemodSettings overrides_;
    Request request_;          // the span asked for last, in the present block
    bool hasRequest_ = false;
    Request shown_;            // the span the result is of
    JobRunner jobs_;
};
