#include "preamblefile.h"

#include "regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

SampleBlock preambleFromBytes(const QByteArray &_bytes)
{
    const int count = _bytes.size() / 4;
    SampleBlock preamble(count);
    const auto *bytes = reinterpret_cast<const uchar *>(_bytes.constData());
    for (int k = 0; k < count; ++k) {
        preamble[k].re = static_cast<float>(qFromLittleEndian<qint16>(bytes + 4 * k));
        preamble[k].im = static_cast<float>(qFromLittleEndian<qint16>(bytes + 4 * k + 2));
    }
    return preamble;
}

qint64 maxPreambleSamples()
{
    // A preamble is the short known start of a transmission; the correlation needs room for the
    // block and the preamble together in one vector of at most 2^31 bytes.
    return qint64(1) << 26;
}

QString preambleSizeRefusal(qint64 _samples)
{
    if (_samples <= maxPreambleSamples())
        return QString();
    return QStringLiteral("too large: the preamble of %1 samples is longer than the longest preamble of %2 samples")
        .arg(_samples)
        .arg(maxPreambleSamples());
}

qint64 preambleFileSamples(const QString &_path)
{
    const QFileInfo info(_path);
    return info.isFile() ? info.size() / 4 : -1;
}

QString preambleLengthRefusal(qint64 _samples, qint64 _limit, const QString &_where)
{
    if (_samples <= _limit)
        return QString();
    return QStringLiteral("the preamble of %1 samples is longer than %2 of %3 samples").arg(_samples).arg(_where).arg(_limit);
}

bool readPreambleFile(const QString &_path, SampleBlock &_preamble, QString *_reason)
{
    QString reason;
    if (!isRegularFile(_path, &reason)) {
        if (_reason)
            *_reason = reason;
        return false;
    }
    QFile file(_path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (_reason)
            *_reason = file.errorString();
        return false;
    }
    // The size is settled before anything is allocated, and only that much is read, however the
    // file grows meanwhile.
    const qint64 size = file.size();
    const QString tooLarge = preambleSizeRefusal(size / 4);
    if (!tooLarge.isEmpty()) {
        if (_reason)
            *_reason = tooLarge;
        return false;
    }
    _preamble = preambleFromBytes(file.read(size));
    return true;
}
