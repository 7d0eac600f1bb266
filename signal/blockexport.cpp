/*
 * Builds the name proposed for a saved block and writes a block of complex float samples as
 * headerless little-endian 16-bit I/Q. Each component is saturated, then converted slice by slice
 * into a stack buffer and handed to an OutputTarget. The target is checked against the inputs,
 * opened, and then committed, or cancelled when a write fails.
 */
#include "blockexport.h"

#include "recordingname.h"

#include <QFileInfo>
#include <QtEndian>
#include <algorithm>

QString proposedBlockFileName(const QString &signalFilePath, double centerFreq, qint64 sampleRate,
                              qint64 firstSample, bool inverted)
{
    const QFileInfo info(signalFilePath);
    // For example, a centre of 433920000.4 Hz, a rate of 2000000, first sample 0 and Inv give
    // "(IQ_Fc433920000_Fd2000000_Sb0_INV)", since the centre is rounded to whole hertz.
    const QString middle = QStringLiteral("(IQ_Fc%1_Fd%2_Sb%3%4)")
                               .arg(QString::number(centerFreq, 'f', 0), QString::number(sampleRate),
                                    QString::number(firstSample),
                                    inverted ? QStringLiteral("_INV") : QString());
    const QString suffix = nameDeclaresOtherThan16Bit(signalFilePath) ? QStringLiteral("cs16") : info.suffix();
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + middle + QLatin1Char('.') + suffix;
}

qint16 toInt16Saturated(float value)
{
    // NaN is the only value unequal to itself.
    if (value != value)
        return 0;
    if (value >= 32767.0f)
        return 32767;
    if (value <= -32768.0f)
        return -32768;
    // For example, 12.9 becomes 12 and -1.7 becomes -1.
    return qint16(value);  // truncation toward zero
}

void toInt16Samples(const Complex32f *samples, qint64 count, char *out)
{
    for (qint64 i = 0; i < count; ++i) {
        qToLittleEndian<qint16>(toInt16Saturated(samples[i].re), out + 4 * i);
        qToLittleEndian<qint16>(toInt16Saturated(samples[i].im), out + 4 * i + 2);
    }
}

bool writeInt16Samples(OutputTarget &target, const Complex32f *samples, qint64 count)
{
    // A slice at a time: the block may be far larger than any buffer worth allocating.
    constexpr qint64 sliceSamples = 16384;
    // 16384 samples of 4 bytes make a 64 KiB buffer on the stack.
    char slice[sliceSamples * 4];
    for (qint64 done = 0; done < count; done += sliceSamples) {
        // The last slice is shorter: 40000 samples go out as 16384, 16384 and 7232.
        const qint64 k = std::min(sliceSamples, count - done);
        toInt16Samples(samples + done, k, slice);
        if (!target.write(slice, k * 4))
            return false;
    }
    return true;
}

BlockSaveResult saveBlockAs16Bit(OutputTarget &target, const Complex32f *samples, qint64 count,
                                 const QVector<InputFile> &inputs)
{
    const QString refusal = target.refusal(inputs);
    if (!refusal.isEmpty())
        return {BlockSaveResult::Refused, refusal};
    if (!target.open())
        return {BlockSaveResult::OpenFailed, target.reason()};

    if (!writeInt16Samples(target, samples, count)) {
        // Cancelling drops the partly written output, so no truncated file is left behind.
        target.cancel();
        return {BlockSaveResult::WriteFailed, target.reason()};
    }
    if (!target.commit())
        return {BlockSaveResult::WriteFailed, target.reason()};
    // A default result means Saved, with an empty reason.
    return {};
}

BlockSaveResult saveBlockAs16Bit(const QString &path, const Complex32f *samples, qint64 count,
                                 const QVector<InputFile> &inputs)
{
    OutputTarget target(path);
    return saveBlockAs16Bit(target, samples, count, inputs);
}
