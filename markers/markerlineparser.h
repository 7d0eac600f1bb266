#pragma once

#include "markerrecord.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

// Reads marker lines straight from the file's bytes. A line of plain printable ASCII (blanks and
// tabs between the fields) is split and parsed in place, and the colour names and labels that
// repeat from line to line are looked up once and shared; any other line (bytes of the locale's
// encoding, control characters) goes through parseMarkerLine, so the result is always exactly
// what parseMarkerLine gives for the line's text. A file of a million lines then reads in a
// fraction of a second, and a line of a hundred megabytes costs no more than its first fields.
class MarkerLineParser
{
public:
    MarkerLineParser();

    // text .. text + size is one line without its line end.
    std::optional<MarkerRecord> parse(const char *text, int size);

private:
    enum class Outcome { Marker, NoMarker, NeedsText };
    Outcome parsePlain(const char *text, int size, MarkerRecord &record);
    QRgb colorFor(const char *name, int size, QRgb fallback);
    QString labelFor(const char *text, int size);

    MarkerRecord defaultRecord;  // translated once, shared by every record that keeps its label
    QHash<QByteArray, QRgb> colors;  // name → colour, or 0 (never opaque) for an unknown name
    QHash<QByteArray, QString> labels;
};
