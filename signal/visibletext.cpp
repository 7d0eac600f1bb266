/*
 * Escapes text for display. It walks the UTF-16 units, copying surrogate pairs and printable units
 * as they are and writing control units, carried bytes and lone surrogates as visible escapes; the
 * two public functions differ only in whether line feeds pass.
 */
#include "visibletext.h"

namespace {

bool isEscapedByte(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

QString escaped(const QString &text, bool keepLineFeeds)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        // A high surrogate followed by a low one is a whole character outside the BMP, so both
        // units are copied.
        const bool paired = QChar::isHighSurrogate(unit) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (paired) {
            out += text.at(i);
            out += text.at(++i);
        } else if (unit == u'\n' && keepLineFeeds) {
            out += QLatin1Char('\n');
        } else if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F)) {
            out += QStringLiteral("\\x%1").arg(uint(unit), 2, 16, QLatin1Char('0'));
        } else if (isEscapedByte(unit)) {
            out += QStringLiteral("\\x%1").arg(uint(unit - 0xDC00), 2, 16, QLatin1Char('0'));
        } else if (QChar::isSurrogate(unit)) {
            out += QStringLiteral("\\u%1").arg(uint(unit), 4, 16, QLatin1Char('0'));
        } else {
            out += text.at(i);
        }
    }
    return out;
}

} // namespace

QString visibleText(const QString &text) { return escaped(text, false); }
QString visibleLines(const QString &text) { return escaped(text, true); }
