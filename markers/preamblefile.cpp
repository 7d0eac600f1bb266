#include "preamblefile.h"

#include "regularfile.h"

#include <QFile>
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
    if (size / 4 > maxPreambleSamples()) {
        if (_reason)
            *_reason = QStringLiteral("%1 samples exceed the longest preamble of %2 samples")
                           .arg(size / 4)
                           .arg(maxPreambleSamples());
        return false;
    }
    _preamble = preambleFromBytes(file.read(size));
    return true;
}
