// Writes a recording of known bursts and its truth (see burstscene.h and burstfile.h):
//   make_bursts [options] FOLDER
// FOLDER/NAME_<centre>M_<rate>k.<format>      the samples (or .sigmf-data and .sigmf-meta)
// FOLDER/NAME_<centre>M_<rate>k.truth.json    every burst: span, band, keying, bits, SNR, device
// The name carries the centre and rate the way capture tools write them, so readers need no
// options. The same options and seed give the same bytes on every machine.
#include "burstfile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

#include <functional>

#include <cstdio>

namespace {

// Prints the message with the tool's prefix to standard error and returns false, so a bool
// function can report and fail in one statement with return fail(...).
bool fail(const QString &text)
{
    std::fprintf(stderr, "make_bursts: %s\n", qPrintable(text));
    return false;
}

// Writes through a QSaveFile, so the target path is only replaced once fill has written everything
// and commit succeeds. Because of the short-circuit below, a failed fill skips commit and the old
// file at path, if any, stays as it was.
bool writeFile(const QString &path, const std::function<bool(QIODevice &)> &fill)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    if (!fill(file) || !file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return true;
}

// Scales hz to the unit and prints up to 12 significant digits, which drops trailing zeros. For
// example, 433920000 at 1e6 gives "433.92M", and 1000000 at 1e3 gives "1000k".
QString hertzToken(double hz, double unit, const char *suffix)
{
    return QString::number(hz / unit, 'g', 12) + QLatin1String(suffix);
}

// Scenario and format errors return false at once. The numeric checks only clear ok, so every
// out-of-range number is reported in one run before false is returned. The format is read before
// quantStep is taken from it at the end.
bool readSettings(const QCommandLineParser &parser, BurstScene::Settings &s, BurstFile::Format &format)
{
    bool ok = true;
    // Leaves value untouched when the option is absent, so the Settings field or local default
    // stands. The negated range test also rejects NaN, because every comparison with NaN is false.
    auto number = [&](const char *name, double &value, double low, double high) {
        if (!parser.isSet(QLatin1String(name)))
            return;
        bool parsed = false;
        const double v = parser.value(QLatin1String(name)).toDouble(&parsed);
        if (!parsed || !(v >= low && v <= high)) {
            fail(QStringLiteral("--%1 must be a number from %2 to %3").arg(QLatin1String(name)).arg(low).arg(high));
            ok = false;
            return;
        }
        value = v;
    };
    s.scenario = parser.value(QStringLiteral("scenario"));
    if (s.scenario != QLatin1String("mixed") && s.scenario != QLatin1String("survey"))
        return fail(QStringLiteral("--scenario must be mixed or survey"));
    if (!BurstFile::formatOfWord(parser.value(QStringLiteral("format")), format))
        return fail(QStringLiteral("--format must be cu8, cs8, cs16 or cf32"));
    // Defaults for options kept outside Settings. Zero for samples, count and devices stands for
    // an option that was not given.
    double seconds = 4;
    double samples = 0;
    double count = 0;
    double devices = 0;
    double seed = 1;
    number("rate", s.sampleRate, 10e3, 100e6);
    number("center", s.centreHz, 1e6, 100e9);
    number("seconds", seconds, 0.01, 3600);
    number("samples", samples, 1000, 1e10);
    number("count", count, 0, 1e6);
    number("duty", s.duty, 0.001, 0.6);
    number("devices", devices, 0, 8);
    number("seed", seed, 0, 1e15);
    number("noise", s.noiseDbfs, -80, -20);
    number("drift", s.driftDb, 0, 10);
    // An explicit --samples wins over --seconds. Otherwise the length is seconds times rate,
    // rounded, so 4 s at 1000000 Hz gives 4000000 samples.
    s.samples = samples > 0 ? qint64(samples) : qint64(std::llround(seconds * s.sampleRate));
    s.count = int(count);
    s.devices = int(devices);
    // Seeds are capped at 1e15, below 2^53, so every whole seed converts from double exactly. A
    // fractional part is truncated.
    s.seed = quint64(seed);
    // One switch sets both ends, so a burst is either allowed to be cut at both the start and the
    // end, or at neither.
    s.cutStart = s.cutEnd = !parser.isSet(QStringLiteral("no-cut"));
    s.quantStep = BurstFile::quantStep(format);
    return ok;
}

}  // namespace

// Exits with 2 on a bad command line, a folder that cannot be created or any failed write.
// Otherwise it prints one summary line and returns 0.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a recording of known bursts and its truth."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("scenario"), QStringLiteral("mixed or survey (default mixed)."), QStringLiteral("NAME"), QStringLiteral("mixed")},
        {QStringLiteral("rate"), QStringLiteral("Sample rate in Hz (default 1000000)."), QStringLiteral("HZ")},
        {QStringLiteral("center"), QStringLiteral("Capture centre in Hz (default 433920000)."), QStringLiteral("HZ")},
        {QStringLiteral("seconds"), QStringLiteral("Length in seconds (default 4)."), QStringLiteral("S")},
        {QStringLiteral("samples"), QStringLiteral("Length in samples (instead of --seconds)."), QStringLiteral("N")},
        {QStringLiteral("count"), QStringLiteral("Bursts (mixed) or packets of all devices (survey); default: fill to --duty."), QStringLiteral("N")},
        {QStringLiteral("duty"), QStringLiteral("Share of the time inside bursts when --count is not given (default 0.05)."), QStringLiteral("F")},
        {QStringLiteral("devices"), QStringLiteral("Survey: devices, 1 to 8 (default 3 to 8 at random)."), QStringLiteral("N")},
        {QStringLiteral("seed"), QStringLiteral("Seed (default 1)."), QStringLiteral("N")},
        {QStringLiteral("format"), QStringLiteral("cu8, cs8, cs16 or cf32 (default cu8)."), QStringLiteral("WORD"), QStringLiteral("cu8")},
        {QStringLiteral("sigmf"), QStringLiteral("Write a SigMF pair instead of a raw file.")},
        {QStringLiteral("noise"), QStringLiteral("Noise floor, full band, dBFS (default -36)."), QStringLiteral("DBFS")},
        {QStringLiteral("drift"), QStringLiteral("The floor's slow swing either way, dB (default 3)."), QStringLiteral("DB")},
        {QStringLiteral("no-cut"), QStringLiteral("No burst cut by the recording's start or end.")},
        {QStringLiteral("name"), QStringLiteral("The name's first part (default the scenario and seed)."), QStringLiteral("NAME")},
    });
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("Where the files go."));
    parser.process(app);
    // Exactly one folder is accepted. None, or extra positional words, stops the run before
    // anything is written.
    if (parser.positionalArguments().size() != 1) {
        fail(QStringLiteral("give one folder (see --help)"));
        return 2;
    }
    BurstScene::Settings settings;
    BurstFile::Format format = BurstFile::Format::Cu8;
    if (!readSettings(parser, settings, format))
        return 2;
    const QDir folder(parser.positionalArguments().first());
    // mkpath also succeeds when the folder already exists, so the tool can rewrite an existing
    // set.
    if (!QDir().mkpath(folder.path())) {
        fail(QStringLiteral("cannot create %1").arg(folder.path()));
        return 2;
    }
    // Without --name, scenario "mixed" and seed 1 give "mixed1". The same options therefore always
    // give the same file names.
    const QString name = parser.isSet(QStringLiteral("name")) ? parser.value(QStringLiteral("name"))
                                                              : settings.scenario + QString::number(settings.seed);
    // With centre 433920000 Hz and rate 1000000 Hz, base is "mixed1_433.92M_1000k".
    const QString base = name + QLatin1Char('_') + hertzToken(settings.centreHz, 1e6, "M") + QLatin1Char('_')
                         + hertzToken(settings.sampleRate, 1e3, "k");
    const bool sigmf = parser.isSet(QStringLiteral("sigmf"));
    const QString data = base + (sigmf ? QStringLiteral(".sigmf-data") : QLatin1Char('.') + QLatin1String(BurstFile::formatWord(format)));
    // recording is the file a reader opens: the .sigmf-meta file for SigMF, or the raw data file
    // otherwise. The truth file names it and the summary prints it.
    const QString recording = sigmf ? base + QStringLiteral(".sigmf-meta") : data;

    const BurstScene::Scene scene = BurstScene::generate(settings);
    // Writes the samples, then the meta file (SigMF only), then the truth. The && chain stops at
    // the first failure, so later files are not written after an error.
    const bool ok = writeFile(folder.filePath(data), [&](QIODevice &out) { return BurstFile::writeSamples(scene, format, out); })
                    && (!sigmf || writeFile(folder.filePath(recording), [&](QIODevice &out) {
                            const QByteArray meta = BurstFile::sigmfMeta(scene, format);
                            return out.write(meta) == meta.size();
                        }))
                    && writeFile(folder.filePath(base + QStringLiteral(".truth.json")), [&](QIODevice &out) {
                           const QByteArray truth = BurstFile::truthJson(scene, format, recording, data);
                           return out.write(truth) == truth.size();
                       });
    if (!ok)
        return 2;
    // Samples inside at least one burst (the bursts are in order of start).
    qint64 inside = 0;
    // covered is the furthest burst end seen so far, so overlaps count once. A burst at 0 of 100
    // samples adds 100; a next one at 50 of 100 adds 150 − 100 = 50, for a union of 150.
    qint64 covered = 0;
    for (const BurstScene::Burst &b : scene.bursts) {
        const qint64 end = b.start + b.samples;
        inside += std::max<qint64>(0, end - std::max(covered, b.start));
        covered = std::max(covered, end);
    }
    std::printf("%s: %lld samples, %d bursts, %.1f %% of the time inside bursts\n", qPrintable(folder.filePath(recording)),
                static_cast<long long>(settings.samples), int(scene.bursts.size()),
                100.0 * double(inside) / double(std::max<qint64>(1, settings.samples)));
    return 0;
}
