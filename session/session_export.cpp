/*
 * Describes the current block for SigMF export and writes the block with that description. The
 * description carries the sample rate, the centre frequency moved by the block's shift, a readable
 * summary of where the block came from, and the file markers that fall inside the block as offsets
 * from its first sample.
 */
#include "session.h"

#include <QFileInfo>

SigmfBlockDescription Session::sigmfBlockDescription() const
{
    SigmfBlockDescription description;
    description.sampleRate = recording_.sampleRate;
    // Inv mirrors the capture, so the shift moves the block's 0 Hz below the centre instead.
    if (recording_.hasCenterFrequency())
        description.frequency = recording_.centerFrequency + (inverted_ ? -centerFreq_ : centerFreq_);
    description.description = QStringLiteral("%1 samples from sample %2 of %3, shifted by %4 Hz%5")
                                  .arg(block_.size())
                                  .arg(firstSample_)
                                  .arg(QFileInfo(recording_.path).fileName())
                                  .arg(QString::number(centerFreq_, 'f', 3))
                                  .arg(inverted_ ? QStringLiteral(", inverted") : QString());
    const qint64 blockEnd = firstSample_ + block_.size();
    for (const MarkerRecord &marker : fileMarkers_) {
        // A marker at firstSample_ + 10 becomes annotation start 10. Markers before firstSample_
        // or at blockEnd and beyond are left out.
        if (marker.position >= firstSample_ && marker.position < blockEnd)
            description.annotationStarts.append(marker.position - firstSample_);
    }
    return description;
}

bool Session::saveBlockAsSigmf(const QString &_path, QString *_reason) const
{
    return saveSigmfPair(sigmfPairToWrite(_path), block_.constData(), block_.size(),
                         sigmfMetaForBlock(sigmfBlockDescription()), inputFiles(), _reason);
}
