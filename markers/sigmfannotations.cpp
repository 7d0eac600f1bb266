#include "sigmfannotations.h"

#include <QColor>
#include <QHash>
#include <limits>

namespace {

// Hues a golden angle apart stay distinguishable however many labels a recording has.
QRgb groupColor(int group)
{
    return QColor::fromHsv((group * 137) % 360, 200, 255).rgb();
}

} // namespace

MarkerFileContent annotationMarkers(const QVector<SigmfAnnotation> &_annotations)
{
    MarkerFileContent content;
    QHash<QString, QRgb> colorOfLabel;
    for (const SigmfAnnotation &annotation : _annotations) {
        // Marker positions are 32-bit; an annotation further into the recording has no marker.
        if (annotation.sampleStart > std::numeric_limits<qint32>::max())
            continue;
        MarkerRecord record;
        if (!annotation.label.isEmpty())
            record.label = annotation.label;
        auto known = colorOfLabel.constFind(record.label);
        if (known == colorOfLabel.constEnd())
            known = colorOfLabel.insert(record.label, groupColor(colorOfLabel.size()));
        record.color = known.value();
        record.position = qint32(annotation.sampleStart);
        content.markers.append(record);
        content.labels.insert(record.color, record.label);
        content.colorVisible.insert(record.color, true);
    }
    return content;
}
