#include "preamblefile.h"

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

bool readPreambleFile(const QString &_path, SampleBlock &_preamble)
{
    QFile file(_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    _preamble = preambleFromBytes(file.readAll());
    return true;
}
