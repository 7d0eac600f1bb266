#include "blockexport.h"

#include "regularfile.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <cerrno>

QString proposedBlockFileName(const QString &signalFilePath, double centerFreq, qint64 sampleRate,
                              qint64 firstSample, bool inverted)
{
    const QFileInfo info(signalFilePath);
    const QString middle = QStringLiteral("(IQ_Fc%1_Fd%2_Sb%3%4)")
                               .arg(QString::number(centerFreq, 'f', 0), QString::number(sampleRate),
                                    QString::number(firstSample),
                                    inverted ? QStringLiteral("_INV") : QString());
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + middle + QLatin1Char('.')
           + info.suffix();
}

qint16 toInt16Saturated(float value)
{
    if (value != value)
        return 0;
    if (value >= 32767.0f)
        return 32767;
    if (value <= -32768.0f)
        return -32768;
    return qint16(value);  // truncation toward zero
}

void toInt16Samples(const Complex32f *samples, qint64 count, char *out)
{
    for (qint64 i = 0; i < count; ++i) {
        qToLittleEndian<qint16>(toInt16Saturated(samples[i].re), out + 4 * i);
        qToLittleEndian<qint16>(toInt16Saturated(samples[i].im), out + 4 * i + 2);
    }
}

BlockSaveResult saveBlockAs16Bit(const QString &path, const Complex32f *samples, qint64 count)
{
    QSaveFile file(path);
    // Unbuffered, so every write reports its own failure: a buffered save file flushes inside
    // commit() without looking at the result and would keep a truncated block.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {BlockSaveResult::OpenFailed, fileFailureReason(file.errorString(), errno)};

    // Converted a slice at a time: the block may be far larger than any buffer worth allocating.
    constexpr qint64 sliceSamples = 16384;
    char slice[sliceSamples * 4];
    for (qint64 done = 0; done < count; done += sliceSamples) {
        const qint64 k = std::min(sliceSamples, count - done);
        toInt16Samples(samples + done, k, slice);
        errno = 0;
        if (file.write(slice, k * 4) != k * 4) {
            // A short write (a full disk, a size limit) sets no error text of its own.
            const QString reason = fileFailureReason(file.errorString(), errno);
            file.cancelWriting();
            return {BlockSaveResult::WriteFailed, reason};
        }
    }
    errno = 0;
    if (!file.commit())
        return {BlockSaveResult::WriteFailed, fileFailureReason(file.errorString(), errno)};
    return {};
}
