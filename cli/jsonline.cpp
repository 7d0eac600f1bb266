#include "jsonline.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <cmath>

namespace {

QString jsonString(const QString &value)
{
    // The library's own escaping, taken from a one-element array: quotes, backslashes, C0
    // controls and lone surrogates (the bytes of a name that is not UTF-8) as \u escapes.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    const QString escaped = QString::fromUtf8(array.mid(1, array.size() - 2));
    // DEL and the C1 controls it leaves raw, and a terminal showing the output would obey.
    QString text;
    text.reserve(escaped.size());
    for (const QChar c : escaped) {
        if (c.unicode() >= 0x7F && c.unicode() <= 0x9F)
            text += QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0'));
        else
            text += c;
    }
    return text;
}

} // namespace

void JsonLine::addKey(const QString &key)
{
    if (!body.isEmpty())
        body += QLatin1Char(',');
    body += jsonString(key) + QLatin1Char(':');
}

void JsonLine::add(const QString &key, const QString &value)
{
    addKey(key);
    body += jsonString(value);
}

void JsonLine::add(const QString &key, qint64 value)
{
    addKey(key);
    body += QString::number(value);
}

void JsonLine::add(const QString &key, double value)
{
    addKey(key);
    // JSON has no NaN or infinity; shortest round-trip digits otherwise.
    body += std::isfinite(value) ? QString::number(value, 'g', QLocale::FloatingPointShortest) : QStringLiteral("null");
}

void JsonLine::addNull(const QString &key)
{
    addKey(key);
    body += QStringLiteral("null");
}

void JsonLine::addRaw(const QString &key, const QString &json)
{
    addKey(key);
    body += json;
}
