#include "markerlineparser.h"

#include "markerline.h"

#include <QColor>
#include <limits>

namespace {

// Beyond this many distinct names the caches stop growing: a hostile file of a million distinct
// names must not turn them into a second copy of the file.
constexpr int maxCachedNames = 4096;

// The separators of the plain form: every ASCII character that "\s" matches except the line feed,
// which never occurs inside a line.
bool isPlainSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// Printable ASCII other than the blank: a character that is one character in every encoding the
// locale may have and that neither "\s" nor the number conversion treats as a space.
bool isPlainFieldCharacter(char c)
{
    return c > ' ' && c < 0x7f;
}

// Parses a position field of printable ASCII as QString::toInt(ok, 10) does: an optional sign
// and at least one decimal digit, fitting a signed 32-bit integer.
std::optional<qint32> plainPosition(const char *text, int size)
{
    int k = 0;
    bool negative = false;
    if (k < size && (text[k] == '+' || text[k] == '-')) {
        negative = text[k] == '-';
        ++k;
    }
    if (k == size)
        return std::nullopt;
    constexpr qint64 limit = qint64(std::numeric_limits<qint32>::max()) + 1;
    qint64 value = 0;
    for (; k < size; ++k) {
        const char c = text[k];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > limit)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min())
        return std::nullopt;
    return qint32(value);
}

} // namespace

MarkerLineParser::MarkerLineParser() = default;

std::optional<MarkerRecord> MarkerLineParser::parse(const char *text, int size)
{
    MarkerRecord record = defaultRecord;
    switch (parsePlain(text, size, record)) {
    case Outcome::Marker:
        return record;
    case Outcome::NoMarker:
        return std::nullopt;
    case Outcome::NeedsText:
        break;
    }
    return parseMarkerLine(QString::fromLocal8Bit(text, size));
}

MarkerLineParser::Outcome MarkerLineParser::parsePlain(const char *text, int size, MarkerRecord &record)
{
    // Field bounds, found the way "\s+" splits with empty parts kept: a field runs to the next
    // separator; a run of separators between two fields is skipped as one.
    int begin[3] = {0, 0, 0};
    int end[3] = {0, 0, 0};
    int fields = 0;
    int k = 0;
    for (;;) {
        begin[fields] = k;
        while (k < size && isPlainFieldCharacter(text[k]))
            ++k;
        end[fields] = k;
        ++fields;
        if (k == size)
            break;
        if (!isPlainSeparator(text[k]))
            return Outcome::NeedsText;
        // The position decides alone whether the line is a marker: once it is known to be bad,
        // nothing after it matters.
        if (fields == 1 && !plainPosition(text + begin[0], end[0] - begin[0]))
            return Outcome::NoMarker;
        if (fields == 3)
            break;  // further fields are ignored, whatever they hold
        while (k < size && isPlainSeparator(text[k]))
            ++k;
        if (k < size && !isPlainFieldCharacter(text[k]))
            return Outcome::NeedsText;
    }

    const std::optional<qint32> position = plainPosition(text + begin[0], end[0] - begin[0]);
    if (!position)
        return Outcome::NoMarker;
    record.position = *position;
    if (fields > 1)
        record.color = colorFor(text + begin[1], end[1] - begin[1], record.color);
    if (fields > 2)
        record.label = labelFor(text + begin[2], end[2] - begin[2]);
    return Outcome::Marker;
}

QRgb MarkerLineParser::colorFor(const char *name, int size, QRgb fallback)
{
    const QByteArray key = QByteArray::fromRawData(name, size);
    auto known = colors.constFind(key);
    QRgb color = 0;
    if (known != colors.constEnd()) {
        color = known.value();
    } else {
        QColor parsed;
        parsed.setNamedColor(QString::fromLatin1(name, size));
        color = parsed.isValid() ? parsed.rgb() : 0;  // rgb() drops the alpha: markers are opaque
        if (colors.size() < maxCachedNames)
            colors.insert(QByteArray(name, size), color);
    }
    return color != 0 ? color : fallback;
}

QString MarkerLineParser::labelFor(const char *text, int size)
{
    const QByteArray key = QByteArray::fromRawData(text, size);
    auto known = labels.constFind(key);
    if (known != labels.constEnd())
        return known.value();
    const QString label = QString::fromLatin1(text, size);
    if (labels.size() < maxCachedNames)
        labels.insert(QByteArray(text, size), label);
    return label;
}
