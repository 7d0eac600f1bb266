#include "spandemodulator.h"

#include "session.h"

#include <memory>
#include <vector>

SpanDemodulator::SpanDemodulator(Session &session, QObject *parent) : QObject(parent), session_(session)
{
    // The result's positions belong to the block it was taken from.
    connect(&session_, &Session::blockChanged, this, &SpanDemodulator::clear);
    connect(&session_, &Session::recordingChanged, this, &SpanDemodulator::clear);
}

bool SpanDemodulator::demodulate(qint64 start, qint64 samples, const DemodHint &hint, QString *reason)
{
    const SampleBlock &block = session_.block();
    const double rate = double(session_.recording().sampleRate);
    QString why;
    if (block.isEmpty() || !(rate > 0))
        why = tr("No block is read.");
    else if (samples < 2 || start < 0 || start > block.size() || samples > block.size() - start)
        why = tr("The span of %1 samples from sample %2 lies outside the block (%3 samples).")
                  .arg(samples).arg(start).arg(block.size());
    if (!why.isEmpty()) {
        if (reason)
            *reason = why;
        return false;
    }
    request_ = Request{start, samples, hint};
    hasRequest_ = true;
    const DemodSettings overrides = overrides_;
    if (samples <= kInlineLimit) {
        stopWorker(true);
        accept(demodulateSpan(block.constData(), start, samples, rate, hint, overrides), request_);
        return true;
    }
    // The worker gets its own copy: the block may change while it works.
    auto samplesCopy = std::make_shared<std::vector<Complex32f>>();
    auto made = std::make_shared<SpanDemodulation>();
    JobRunner::Job job;
    job.name = tr("A demodulation of %1 samples").arg(samples);
    // The copy, the baseband copy and the demodulation's float vectors at their peak.
    job.memoryNeeded = samples * qint64(2 * sizeof(Complex32f) + 6 * sizeof(float));
    job.starting = [samplesCopy, &block, start, samples]() {
        if (samples <= block.size() - start)
            samplesCopy->assign(block.constData() + start, block.constData() + start + samples);
    };
    job.work = [samplesCopy, made, samples, rate, hint, overrides, start](JobContext &) {
        if (qint64(samplesCopy->size()) != samples)
            return;
        *made = demodulateSpan(samplesCopy->data(), 0, samples, rate, hint, overrides);
        made->start = start;
        samplesCopy->clear();
        samplesCopy->shrink_to_fit();
    };
    job.finished = [this, made, request = request_](bool cancelled) {
        if (!cancelled && made->samples > 0)
            accept(std::move(*made), request);
        emit runningChanged();
    };
    const bool wasRunning = running();
    const QString refusal = jobs_.start(std::move(job));
    if (!refusal.isEmpty()) {
        if (reason)
            *reason = refusal;
        if (wasRunning)
            emit runningChanged();
        return false;
    }
    if (!wasRunning)
        emit runningChanged();
    return true;
}

void SpanDemodulator::setOverrides(const DemodSettings &overrides)
{
    overrides_ = overrides;
    if (hasRequest_)
        demodulate(request_.start, request_.samples, request_.hint);
}

void SpanDemodulator::cancel()
{
    stopWorker(false);
    // What is shown is the span an override changes next.
    request_ = shown_;
    hasRequest_ = hasResult_;
}

// A job dropped says nothing more of itself, a cancelled one ends as cancelled: either way the
// window hears at once that the worker is no longer wanted.
void SpanDemodulator::stopWorker(bool drop)
{
    const bool wasRunning = running();
    if (drop)
        jobs_.drop();
    else
        jobs_.cancel();
    if (wasRunning)
        emit runningChanged();
}

void SpanDemodulator::clear()
{
    stopWorker(true);
    hasRequest_ = false;
    if (!hasResult_)
        return;
    hasResult_ = false;
    result_ = SpanDemodulation();
    emit changed();
}

void SpanDemodulator::accept(SpanDemodulation result, const Request &request)
{
    shown_ = request;
    result_ = std::move(result);
    hasResult_ = true;
    emit changed();
}
