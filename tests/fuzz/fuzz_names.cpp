// Fuzzes the reading of rates, centres and formats from recording names and suffixes, and the
// reading of a name's bytes. Input: the bytes of a file name, any bytes. The rules must never
// give a rate outside what the program can divide by, nor a centre that is not a finite number;
// the name must be written back to exactly its bytes, and shown without a control character.
#include "filenamecodec.h"
#include "fuzzcheck.h"
#include "recording.h"
#include "recordingname.h"
#include "visibletext.h"

#include <QFile>
#include <QTextCodec>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    useLosslessFileNames();
    // A name holds no NUL byte: it ends the name.
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    const QByteArray bytes = input.left(input.indexOf('\0'));
    const QString name = QFile::decodeName(bytes);
    check(QFile::encodeName(name) == bytes, "a name that does not round-trip");

    // Read or written in two pieces, as a stream does it, the name is the same (the byte after
    // it ends a sequence the name may leave open).
    const QByteArray ended = bytes + 'a';
    QTextDecoder decoder(QTextCodec::codecForLocale());
    const int half = ended.size() / 2;
    QString pieces = decoder.toUnicode(ended.constData(), half);
    pieces += decoder.toUnicode(ended.constData() + half, ended.size() - half);
    check(pieces == QFile::decodeName(ended), "a name read in pieces differs");
    QTextEncoder encoder(QTextCodec::codecForLocale());
    QByteArray written = encoder.fromUnicode(name.constData(), name.size() / 2);
    written += encoder.fromUnicode(name.constData() + name.size() / 2, name.size() - name.size() / 2);
    check(written == bytes, "a name written in pieces differs");

    const QString shown = visibleText(name);
    for (int i = 0; i < shown.size(); ++i) {
        const char16_t c = shown.at(i).unicode();
        check(c >= 0x20 && !(c >= 0x7F && c <= 0x9F), "a control character shown raw");
        if (QChar::isHighSurrogate(c))
            check(i + 1 < shown.size() && shown.at(++i).isLowSurrogate(), "a lone surrogate shown");
        else
            check(!QChar::isLowSurrogate(c), "a lone surrogate shown");
    }
    const NameHints hints = nameHints(name);
    check(hints.sampleRate >= 0 && hints.sampleRate <= std::numeric_limits<int>::max(), "a rate out of range");
    check(std::isnan(hints.centerFrequency) || std::isfinite(hints.centerFrequency), "an infinite centre");
    check(hints.resolution == 0 || hints.resolution == ResolutionF32 || hints.resolution == ResolutionS16, "a format no name rule gives");
    const int resolution = resolutionOfSuffix(name);
    check(resolution == 0 || resolution == ResolutionU8 || resolution == ResolutionS8 || resolution == ResolutionS16
              || resolution == ResolutionF32,
          "a suffix gave no known format");
    return 0;
}
