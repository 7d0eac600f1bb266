#include "filenamecodec.h"

#include <QTextCodec>

namespace {

constexpr char16_t escapedByteBase = 0xDC00;  // + the byte, for bytes 0x80 .. 0xFF
constexpr int utf8Mib = 106;

bool isContinuation(uchar c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at in[0 .. available), 0 when it is not one,
// -1 when it is a well-formed start that the input ends inside.
int sequenceLength(const uchar *in, int available)
{
    const uchar lead = in[0];
    int length = 0;
    uchar low = 0x80;  // the bounds of the second byte exclude overlong forms and surrogates
    uchar high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    for (int k = 1; k < length; ++k) {
        if (k >= available)
            return -1;
        const uchar c = in[k];
        if (k == 1 ? (c < low || c > high) : !isContinuation(c))
            return 0;
    }
    return length;
}

char32_t decodeSequence(const uchar *in, int length)
{
    char32_t value = in[0] & (0xFF >> (length + 1));
    for (int k = 1; k < length; ++k)
        value = (value << 6) | (in[k] & 0x3F);
    return value;
}

void appendUtf8(QByteArray &out, char32_t value)
{
    if (value < 0x80) {
        out += char(value);
    } else if (value < 0x800) {
        out += char(0xC0 | (value >> 6));
        out += char(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        out += char(0xE0 | (value >> 12));
        out += char(0x80 | ((value >> 6) & 0x3F));
        out += char(0x80 | (value & 0x3F));
    } else {
        out += char(0xF0 | (value >> 18));
        out += char(0x80 | ((value >> 12) & 0x3F));
        out += char(0x80 | ((value >> 6) & 0x3F));
        out += char(0x80 | (value & 0x3F));
    }
}

// UTF-8 with each byte outside a well-formed sequence as U+DC80 .. U+DCFF. A stream is converted
// in pieces: the state keeps what a piece ends inside of (at most three bytes of a sequence, or
// a high surrogate) for the next.
class LosslessUtf8Codec : public QTextCodec
{
public:
    QByteArray name() const override { return QByteArrayLiteral("UTF-8 with bytes kept"); }
    int mibEnum() const override { return 0; }

protected:
    QString convertToUnicode(const char *chars, int length, ConverterState *state) const override
    {
        QByteArray input;
        for (int k = 0; state && k < state->remainingChars; ++k)
            input += char(state->state_data[k]);
        input.append(chars, length);
        if (state)
            state->remainingChars = 0;

        const uchar *in = reinterpret_cast<const uchar *>(input.constData());
        const int size = input.size();
        QString out;
        out.reserve(size);
        for (int i = 0; i < size;) {
            if (in[i] < 0x80) {
                out += QChar(in[i++]);
                continue;
            }
            const int sequence = sequenceLength(in + i, size - i);
            if (sequence == -1 && state) {
                state->remainingChars = size - i;
                for (int k = 0; k < state->remainingChars; ++k)
                    state->state_data[k] = in[i + k];
                break;
            }
            if (sequence <= 0) {
                out += QChar(char16_t(escapedByteBase + in[i++]));
                continue;
            }
            const char32_t value = decodeSequence(in + i, sequence);
            if (QChar::requiresSurrogates(value)) {
                out += QChar(QChar::highSurrogate(value));
                out += QChar(QChar::lowSurrogate(value));
            } else {
                out += QChar(char16_t(value));
            }
            i += sequence;
        }
        return out;
    }

    QByteArray convertFromUnicode(const QChar *chars, int length, ConverterState *state) const override
    {
        QString input;
        if (state && state->remainingChars > 0)
            input += QChar(char16_t(state->state_data[0]));  // a high surrogate the last piece ended with
        input.append(chars, length);
        if (state)
            state->remainingChars = 0;

        const char unencodable = state && (state->flags & ConvertInvalidToNull) ? '\0' : '?';
        QByteArray out;
        out.reserve(input.size());
        for (int i = 0; i < input.size(); ++i) {
            const char16_t unit = input.at(i).unicode();
            if (QChar::isHighSurrogate(unit) && i + 1 < input.size() && input.at(i + 1).isLowSurrogate()) {
                appendUtf8(out, QChar::surrogateToUcs4(unit, input.at(++i).unicode()));
            } else if (QChar::isHighSurrogate(unit) && i + 1 == input.size() && state) {
                state->remainingChars = 1;
                state->state_data[0] = unit;
            } else if (unit >= escapedByteBase + 0x80 && unit <= escapedByteBase + 0xFF) {
                out += char(unit - escapedByteBase);
            } else if (QChar::isSurrogate(unit)) {
                out += unencodable;
                if (state)
                    ++state->invalidChars;
            } else {
                appendUtf8(out, unit);
            }
        }
        return out;
    }
};

} // namespace

void useLosslessFileNames()
{
    static LosslessUtf8Codec *codec = nullptr;
    if (codec)
        return;
    // Other locales' codecs are left as they are: the single-byte ones lose nothing.
    if (QTextCodec::codecForLocale()->mibEnum() != utf8Mib)
        return;
    codec = new LosslessUtf8Codec;  // codecs are owned by Qt's registry, which outlives every use
    QTextCodec::setCodecForLocale(codec);
}
