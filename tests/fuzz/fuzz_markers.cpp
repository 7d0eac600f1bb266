// Fuzzes the marker-line parser and the deletion of marker lines.
//
// Input: byte 0 = flags, then (flags & 3) positions of 4 bytes each (little-endian int32), then
// the content of a marker file. With flag bit 2 the position of the content's first marker is
// deleted as well, so that deletions really happen on most inputs.
//
// The deletion is checked against a plainer model of the same rule: cut the content at every
// line feed, drop the pieces that hold a deleted position, glue the rest with line feeds, and
// when the last piece went, drop the carriage return its line end left behind.
#include "fuzzcheck.h"
#include "markerdeletion.h"
#include "markerfile.h"
#include "markerline.h"

#include <QByteArray>
#include <QList>
#include <QSet>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool pieceIsDeleted(QByteArray piece, const QSet<qint64> &positions)
{
    if (piece.endsWith('\r'))
        piece.chop(1);
    const std::optional<MarkerRecord> record = parseMarkerLine(QString::fromLocal8Bit(piece.constData(), piece.size()));
    return record && positions.contains(record->position);
}

QByteArray modelDeletion(const QByteArray &content, const QSet<qint64> &positions)
{
    if (content.isEmpty())
        return content;
    const QList<QByteArray> pieces = content.split('\n');
    QList<QByteArray> kept;
    for (const QByteArray &piece : pieces) {
        if (!pieceIsDeleted(piece, positions))
            kept.append(piece);
    }
    QByteArray result = kept.isEmpty() ? QByteArray() : kept.join('\n');
    if (pieceIsDeleted(pieces.last(), positions) && result.endsWith('\r'))
        result.chop(1);
    return result;
}

int countMarkers(const QByteArray &content, const QSet<qint64> &positions, bool deleted)
{
    int count = 0;
    for (const MarkerRecord &record : parseMarkerFile(content).markers)
        count += positions.contains(record.position) == deleted ? 1 : 0;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    size_t offset = 1;
    QSet<qint64> positions;
    for (int k = 0; k < (flags & 3) && offset + 4 <= size; ++k, offset += 4) {
        int32_t value;
        std::memcpy(&value, data + offset, 4);
        positions.insert(value);
    }
    const QByteArray content(reinterpret_cast<const char *>(data + offset), int(size - offset));

    const MarkerFileContent parsed = parseMarkerFile(content);
    for (const MarkerRecord &record : parsed.markers)
        check(qAlpha(record.color) == 0xFF, "a marker colour is not opaque");
    check(parsed.labels.size() == parsed.colorVisible.size(), "groups and their visibility differ");
    if ((flags & 4) && !parsed.markers.isEmpty())
        positions.insert(parsed.markers.first().position);

    const QByteArray remaining = deleteMarkerLines(content, positions);
    check(remaining == modelDeletion(content, positions), "deletion differs from the line model");
    check(countMarkers(remaining, positions, true) == 0, "a deleted position is still in the file");
    check(countMarkers(remaining, positions, false) == countMarkers(content, positions, false),
          "a marker that should have stayed was lost");
    check(deleteMarkerLines(remaining, positions) == remaining, "a second deletion changed the file");
    return 0;
}
