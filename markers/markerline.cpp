/*
 * Parses one marker line from its text. The line is split into fields at runs of whitespace; the
 * first field is read as a decimal int, the second is looked up as a colour name through QColor,
 * and the third is taken as the label.
 */
#include "markerline.h"

#include <QColor>
#include <QRegularExpression>

QStringList splitMarkerFields(const QString &_line)
{
    static const QRegularExpression whitespaceRun(QStringLiteral("\\s+"));
    // An empty line still yields one empty field, so it fails at the position rather than at
    // fields.isEmpty().
    return _line.split(whitespaceRun, Qt::KeepEmptyParts);
}

std::optional<qint32> parseMarkerPosition(const QString &_field)
{
    bool ok = false;
    const int position = _field.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return position;
}

std::optional<MarkerRecord> parseMarkerLine(const QString &_line)
{
    const QStringList fields = splitMarkerFields(_line);
    if (fields.isEmpty())
        return std::nullopt;
    const std::optional<qint32> position = parseMarkerPosition(fields.at(0));
    if (!position)
        return std::nullopt;

    MarkerRecord record;
    record.position = *position;
    if (fields.size() > 1) {
        QColor color;
        color.setNamedColor(fields.at(1));
        if (color.isValid())
            record.color = color.rgb();  // rgb() drops the alpha: markers are always opaque
    }
    if (fields.size() > 2)
        record.label = fields.at(2);
    return record;
}
