#include "recordingname.h"

#include "recording.h"
#include "sigmfmeta.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QVector>
#include <algorithm>
#include <cmath>

int resolutionOfSuffix(const QString &suffix)
{
    struct Entry
    {
        const char *suffix;
        int resolution;
    };
    static const Entry table[] = {
        {"cu8", ResolutionU8},   {"u8", ResolutionU8},    {"complex16u", ResolutionU8},
        {"cs8", ResolutionS8},   {"s8", ResolutionS8},    {"complex16s", ResolutionS8},
        {"cs16", ResolutionS16}, {"s16", ResolutionS16},  {"complex32s", ResolutionS16},
        {"cf32", ResolutionF32}, {"fc32", ResolutionF32}, {"cfile", ResolutionF32}, {"complex", ResolutionF32},
    };
    for (const Entry &entry : table) {
        if (suffix.compare(QLatin1String(entry.suffix), Qt::CaseInsensitive) == 0)
            return entry.resolution;
    }
    return 0;
}

namespace {

// Numbers in names are short; the bounds keep every product of number and unit far from
// overflow and from values no recording has.
const QString numberPattern = QStringLiteral("(\\d{1,12}(?:\\.\\d{1,9})?)");

bool isWholeRate(double hz)
{
    return std::isfinite(hz) && hz >= 1.0 && hz <= double(std::numeric_limits<int>::max());
}

qint64 rateOf(double hz) { return qint64(std::llround(hz)); }

bool readGqrxName(const QString &base, NameHints &hints)
{
    static const QRegularExpression gqrx(QStringLiteral("^gqrx_\\d{8}_\\d{6}_(\\d{1,12})_(\\d{1,10})_fc$"));
    const QRegularExpressionMatch match = gqrx.match(base);
    if (!match.hasMatch())
        return false;
    const double rate = match.captured(2).toDouble();
    if (!isWholeRate(rate))
        return false;
    hints.centerFrequency = match.captured(1).toDouble();
    hints.sampleRate = rateOf(rate);
    hints.resolution = ResolutionF32;
    return true;
}

// A token that names its unit in hertz is a frequency, whatever else the name holds.
bool readHertzToken(const QString &token, double &hz)
{
    static const QRegularExpression hertz(QStringLiteral("^") + numberPattern + QStringLiteral("([kMG]?)Hz$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = hertz.match(token);
    if (!match.hasMatch())
        return false;
    const QString unit = match.captured(2).toUpper();
    const double scale = unit == QLatin1String("K") ? 1e3 : unit == QLatin1String("M") ? 1e6
                       : unit == QLatin1String("G") ? 1e9 : 1.0;
    hz = match.captured(1).toDouble() * scale;
    return true;
}

struct ScaledToken
{
    double hz;
    bool kilo;
};

bool readScaledToken(const QString &token, ScaledToken &value)
{
    static const QRegularExpression scaled(QStringLiteral("^") + numberPattern + QStringLiteral("([kKM])$"));
    const QRegularExpressionMatch match = scaled.match(token);
    if (!match.hasMatch())
        return false;
    value.kilo = match.captured(2) != QLatin1String("M");
    value.hz = match.captured(1).toDouble() * (value.kilo ? 1e3 : 1e6);
    return true;
}

// rtl_433 names a capture by frequency and rate, "433.92M_250k" or "868.3M_1M".
void readScaledTokens(const QVector<ScaledToken> &tokens, NameHints &hints)
{
    QVector<double> kilos;
    QVector<double> megas;
    for (const ScaledToken &token : tokens)
        (token.kilo ? kilos : megas).append(token.hz);

    double rate = 0.0;
    QVector<double> others;
    if (kilos.size() == 1) {
        rate = kilos.first();
        others = megas;
    } else if (kilos.isEmpty() && megas.size() == 2 && megas[0] != megas[1]) {
        rate = std::min(megas[0], megas[1]);
        others = {std::max(megas[0], megas[1])};
    } else {
        return;  // no k token and not two M tokens, or several k tokens: more than one reading
    }
    if (!isWholeRate(rate))
        return;
    hints.sampleRate = rateOf(rate);
    if (others.size() == 1 && others.first() >= 1e6 && std::isnan(hints.centerFrequency))
        hints.centerFrequency = others.first();
}

// What a block saved by this program adds to its recording's name: "(IQ_Fc<shift>_Fd<rate>
// _Sb<first>[_INV])", once per save, so a block saved from a saved block carries two.
struct SavedBlockPart
{
    double shift;
    qint64 rate;
    bool inverted;
};

// Takes the saved-block parts off the end of base, innermost first.
QVector<SavedBlockPart> takeSavedBlockParts(QString &base)
{
    static const QRegularExpression part(
        QStringLiteral("\\(IQ_Fc(-?\\d{1,12})_Fd(\\d{1,12})_Sb\\d{1,19}(_INV)?\\)$"));
    QVector<SavedBlockPart> parts;
    for (;;) {
        const QRegularExpressionMatch match = part.match(base);
        if (!match.hasMatch())
            break;
        parts.prepend({match.captured(1).toDouble(), match.captured(2).toLongLong(), match.capturedLength(3) > 0});
        base.chop(match.capturedLength());
    }
    return parts;
}

// A saved block is 16-bit at the recording's rate; its 0 Hz is the recording's centre moved by the
// shift, down instead of up while the spectrum is mirrored an odd number of times.
void readSavedBlockParts(const QVector<SavedBlockPart> &parts, NameHints &hints)
{
    hints.resolution = ResolutionS16;
    if (isWholeRate(double(parts.last().rate)))
        hints.sampleRate = parts.last().rate;
    double direction = 1.0;
    for (const SavedBlockPart &part : parts) {
        if (part.inverted)
            direction = -direction;
        hints.centerFrequency += direction * part.shift;
    }
}

NameHints readRecordingName(const QString &base)
{
    NameHints hints;
    if (readGqrxName(base, hints))
        return hints;

    QVector<ScaledToken> scaled;
    int hertzTokens = 0;
    double hertz = 0.0;
    for (const QString &token : base.split(QLatin1Char('_'))) {
        double hz = 0.0;
        ScaledToken value{};
        if (readHertzToken(token, hz)) {
            ++hertzTokens;
            hertz = hz;
        } else if (readScaledToken(token, value)) {
            scaled.append(value);
        }
    }
    if (hertzTokens == 1)
        hints.centerFrequency = hertz;
    readScaledTokens(scaled, hints);
    return hints;
}

} // namespace

NameHints nameHints(const QString &fileName)
{
    QString base = QFileInfo(fileName).completeBaseName();
    const QVector<SavedBlockPart> parts = takeSavedBlockParts(base);
    NameHints hints = readRecordingName(base);
    if (!parts.isEmpty())
        readSavedBlockParts(parts, hints);
    return hints;
}

bool nameDeclaresOtherThan16Bit(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (isSigmfPath(path) || suffix.compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0)
        return true;
    const int bySuffix = resolutionOfSuffix(suffix);
    const int declared = bySuffix != 0 ? bySuffix : nameHints(path).resolution;
    return declared != 0 && declared != ResolutionS16;
}
