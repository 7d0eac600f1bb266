#include "clicommands.h"
#include "clifailure.h"
#include "clioptions.h"
#include "jsonline.h"
#include "recordingdescription.h"
#include "session.h"

#include <QTextStream>
#include <cstdio>

namespace {

// Annotations are counted in a recording's metadata; a headerless file has none.
int annotationCount(const Recording &recording)
{
    if (recording.metadataPath.isEmpty())
        return 0;
    return describeRecordingFile(recording.metadataPath).annotations.size();
}

double durationSeconds(const Recording &recording)
{
    return recording.sampleRate > 0 ? double(recording.sampleCount) / double(recording.sampleRate) : 0.0;
}

QString sourceWord(const QString &source) { return source.isEmpty() ? QStringLiteral("none") : source; }

QString infoText(const Recording &recording)
{
    const QString centre = recording.hasCenterFrequency()
                               ? QStringLiteral("%1 Hz (%2)").arg(QString::number(recording.centerFrequency, 'f', 0),
                                                                  sourceWord(recording.centerSource))
                               : QStringLiteral("none");
    return QStringLiteral("%1\n"
                          "  format: %2 (%3)\n"
                          "  sample rate: %4 Hz (%5)\n"
                          "  centre frequency: %6\n"
                          "  samples: %7\n"
                          "  duration: %8 s\n"
                          "  annotations: %9\n")
        .arg(recording.path, formatWord(recording.resolution), sourceWord(recording.formatSource))
        .arg(recording.sampleRate)
        .arg(sourceWord(recording.rateSource), centre)
        .arg(recording.sampleCount)
        .arg(QString::number(durationSeconds(recording), 'f', 3))
        .arg(annotationCount(recording));
}

QString infoJson(const Recording &recording)
{
    JsonLine sources;
    sources.add(QStringLiteral("format"), recording.formatSource);
    sources.add(QStringLiteral("sample_rate"), recording.rateSource);
    if (recording.hasCenterFrequency())
        sources.add(QStringLiteral("center_frequency"), recording.centerSource);
    else
        sources.addNull(QStringLiteral("center_frequency"));

    JsonLine line;
    line.add(QStringLiteral("path"), recording.path);
    line.add(QStringLiteral("format"), formatWord(recording.resolution));
    line.add(QStringLiteral("sample_rate"), recording.sampleRate);
    if (recording.hasCenterFrequency())
        line.add(QStringLiteral("center_frequency"), recording.centerFrequency);
    else
        line.addNull(QStringLiteral("center_frequency"));
    line.add(QStringLiteral("samples"), recording.sampleCount);
    line.add(QStringLiteral("duration_s"), durationSeconds(recording));
    line.addRaw(QStringLiteral("source"), sources.text());
    line.add(QStringLiteral("annotations"), qint64(annotationCount(recording)));
    return line.text() + QLatin1Char('\n');
}

} // namespace

int runInfo(const QStringList &arguments)
{
    const QString command = QStringLiteral("info");
    QCommandLineParser parser;
    prepareParser(parser, QStringLiteral("Describes recordings: format, sample rate, capture centre, samples, duration, "
                                         "and where each came from (suffix, name, sigmf, wav, option)."));
    parser.addOption(QCommandLineOption(QStringLiteral("json"), QStringLiteral("One JSON object per line.")));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Recordings to describe."), QStringLiteral("FILE..."));

    CliFailure failure;
    RecordingOptions options;
    if (!parseArguments(parser, arguments, failure) || !readRecordingOptions(parser, options, failure)) {
        if (failure.failed())
            reportFailure(command, failure);
        return failure.status;
    }
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty()) {
        reportFailure(command, CliFailure::of(ExitStatus::Usage, QString(), QStringLiteral("no recording given")));
        return ExitStatus::Usage;
    }

    // Every file is described even when an earlier one fails; the first failure sets the status.
    int status = ExitStatus::Ok;
    const bool json = parser.isSet(QStringLiteral("json"));
    bool first = true;
    for (const QString &path : files) {
        Recording recording;
        CliFailure fileFailure;
        if (!describeRecording(path, options, recording, fileFailure)) {
            reportFailure(command, fileFailure);
            if (status == ExitStatus::Ok)
                status = fileFailure.status;
            continue;
        }
        Session session;
        session.openRecording(recording);
        QString text = json ? infoJson(session.recording()) : infoText(session.recording());
        if (!json && !first)
            text.prepend(QLatin1Char('\n'));
        first = false;
        const QByteArray bytes = text.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    }
    std::fflush(stdout);
    return status;
}
