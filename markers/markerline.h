#pragma once

#include "markerrecord.h"

#include <QString>
#include <QStringList>
#include <optional>

// A marker line is "position [colour [label [anything...]]]". Fields are split at every run of
// whitespace and empty fields count, so a leading blank makes the position field empty.
QStringList splitMarkerFields(const QString &_line);

// The position field: decimal with an optional sign, fitting a signed 32-bit integer.
std::optional<qint32> parseMarkerPosition(const QString &_field);

// The marker of one line, or nothing when the line holds no valid position. An unknown or
// missing colour gives the default yellow; a missing label gives the default "Marker".
std::optional<MarkerRecord> parseMarkerLine(const QString &_line);
