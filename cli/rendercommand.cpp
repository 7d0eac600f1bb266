/*
 * Runs the render command, which paints one block of a recording, or the whole recording's
 * overview, into a PNG. The options are read in order into frame settings, the view, the detector,
 * the look and the picture size. The recording is then described, and the output is checked
 * against the files the command reads before any painting. An overview pass or a block read in a
 * Session yields the picture, which is checked for null, encoded and written to a file or standard
 * output. Each step stops at its first failure, which is reported once.
 */
#include "blockoptions.h"
#include "blockpictures.h"
#include "clicommands.h"
#include "clioptions.h"
#include "inputfiles.h"
#include "outputtarget.h"
#include "overview.h"
#include "overviewpicture.h"
#include "overviewscan.h"
#include "session.h"

#include <QBuffer>
#include <algorithm>

namespace {

// Each word's index is cast to WindowKind, so the list must stay in that enum's order. The same
// holds for detectorWords and DetectorMode.
const QStringList windowWords = {QStringLiteral("none"), QStringLiteral("hamming"), QStringLiteral("hann"),
                                 QStringLiteral("bartlett"), QStringLiteral("blackman")};  // WindowKind order
const QStringList detectorWords = {QStringLiteral("amplitude"), QStringLiteral("frequency"), QStringLiteral("phase"),
                                   QStringLiteral("correlation")};  // DetectorMode order
// Indexes 0 to 4 map onto the views array in readView. overview, the last word, has no PictureView
// of its own.
const QStringList viewWords = {QStringLiteral("all"), QStringLiteral("sonogram"), QStringLiteral("spectrum"),
                               QStringLiteral("detector"), QStringLiteral("plane"), QStringLiteral("overview")};

// Reads the DFT size, the window kind and the log mode into the frame settings.
bool readFrameSettings(const QCommandLineParser &parser, FrameSettings &settings, CliFailure &failure)
{
    qint64 windowSize = 512;
    // --fft must lie between 128 and 2048, and is 512 when absent.
    if (!readInteger(parser, QStringLiteral("fft"), 128, 2048, 512, windowSize, failure))
        return false;
    // A power of two has exactly one bit set, so n & (n − 1) is zero only for powers of two. 1024
    // & 1023 is 0 and passes, while 384 & 383 is 256 and is refused.
    if (windowSize & (windowSize - 1)) {
        failure = CliFailure::of(ExitStatus::Usage, QStringLiteral("--fft"),
                                 QStringLiteral("%1 is not one of 128, 256, 512, 1024, 2048").arg(windowSize));
        return false;
    }
    settings.windowSize = int(windowSize);
    // Window and detector words are matched after lowering their case, so HANN reads as hann.
    const QString window = parser.value(QStringLiteral("window")).toLower();
    // Without --window the index is 0, the first word, none.
    const int kind = parser.isSet(QStringLiteral("window")) ? windowWords.indexOf(window) : 0;
    if (kind < 0) {
        failure = CliFailure::of(ExitStatus::Usage, QStringLiteral("--window"),
                                 QStringLiteral("\"%1\" is not one of %2").arg(window, windowWords.join(QStringLiteral(", "))));
        return false;
    }
    settings.windowKind = WindowKind(kind);
    settings.logMode = parser.isSet(QStringLiteral("log"));
    return true;
}

bool readView(const QCommandLineParser &parser, PictureView &view, bool &overview, CliFailure &failure)
{
    // The view word is matched exactly as given, without lowering its case, and is all when
    // absent.
    const QString word = parser.isSet(QStringLiteral("view")) ? parser.value(QStringLiteral("view")) : viewWords.first();
    const int index = viewWords.indexOf(word);
    if (index < 0) {
        failure = CliFailure::of(ExitStatus::Usage, QStringLiteral("--view"),
                                 QStringLiteral("\"%1\" is not one of %2").arg(word, viewWords.join(QStringLiteral(", "))));
        return false;
    }
    // overview is settled before views is indexed, because views holds only the five picture views
    // and index 5 would lie past its end.
    overview = word == QStringLiteral("overview");
    if (overview)
        return true;
    const PictureView views[] = {PictureView::All, PictureView::Sonogram, PictureView::Spectrum, PictureView::Detector,
                                 PictureView::Plane};
    view = views[index];
    return true;
}

// The View menu's picture settings: rulers unless --no-rulers, auto contrast, the brightness level
// and the colour map.
bool readLook(const QCommandLineParser &parser, PictureLook &look, CliFailure &failure)
{
    look.rulers = !parser.isSet(QStringLiteral("no-rulers"));
    look.autoContrast = parser.isSet(QStringLiteral("auto-contrast"));
    qint64 brightness = 0;
    // The brightness must lie between -100 and 100, and is 0 when absent.
    if (!readInteger(parser, QStringLiteral("brightness"), -100, 100, 0, brightness, failure))
        return false;
    look.brightness = int(brightness);
    const QString word = parser.value(QStringLiteral("colour-map"));
    // Without --colour-map the look's colour map is left as it was. A word that colourMapOfWord
    // cannot map is refused, and the message lists the accepted words.
    if (parser.isSet(QStringLiteral("colour-map")) && !colourMapOfWord(word, look.colourMap)) {
        failure = CliFailure::of(ExitStatus::Usage, QStringLiteral("--colour-map"),
                                 QStringLiteral("\"%1\" is not one of %2").arg(word, colourMapWords().join(QStringLiteral(", "))));
        return false;
    }
    return true;
}

// The detector's mode, and for the correlation the preamble it is searched for.
struct DetectorChoice
{
    DetectorMode mode = DetectorMode::Amplitude;
    QString preamble;
};

// Reads the detector mode, amplitude when absent, and the preamble path.
bool readDetector(const QCommandLineParser &parser, DetectorChoice &choice, CliFailure &failure)
{
    const QString word = parser.isSet(QStringLiteral("detector")) ? parser.value(QStringLiteral("detector")).toLower()
                                                                   : detectorWords.first();
    const int mode = detectorWords.indexOf(word);
    if (mode < 0) {
        failure = CliFailure::of(ExitStatus::Usage, QStringLiteral("--detector"),
                                 QStringLiteral("\"%1\" is not one of %2").arg(word, detectorWords.join(QStringLiteral(", "))));
        return false;
    }
    choice.mode = DetectorMode(mode);
    // The preamble path is kept whatever the mode, because checkOutput compares it with the output
    // as well.
    choice.preamble = parser.value(QStringLiteral("preamble"));
    // Only the correlation needs a preamble, and its absence is caught here, before any file is
    // read.
    if (choice.mode == DetectorMode::Correlation && choice.preamble.isEmpty()) {
        failure = CliFailure::of(ExitStatus::Usage, QStringLiteral("--detector"),
                                 QStringLiteral("correlation needs the preamble: give --preamble FILE"));
        return false;
    }
    return true;
}

// The block's correlation with the preamble, as the window's Test leaves it in the detector.
bool correlate(Session &session, const QString &preamble, CliFailure &failure)
{
    // Points the session at the preamble file and searches the block for it, then turns the
    // outcome into a failure or a success.
    session.setPreambleFile(preamble);
    const PreambleSearchOutcome outcome = session.searchPreamble();
    QString reason = outcome.reason;
    int status = ExitStatus::Preamble;
    // The listed statuses are failures. Two get fixed reasons, out of memory gets the memory
    // status, and the rest keep the outcome's reason under the preamble status. Any other status
    // counts as success.
    switch (outcome.status) {
    case PreambleSearchOutcome::NoPreambleFile: reason = QStringLiteral("no such file"); break;
    case PreambleSearchOutcome::EmptyPreamble: reason = QStringLiteral("holds not one 16-bit I/Q sample"); break;
    case PreambleSearchOutcome::OutOfMemory: status = ExitStatus::Memory; break;
    case PreambleSearchOutcome::PreambleTooLong:
    case PreambleSearchOutcome::PreambleUnreadable:
    case PreambleSearchOutcome::PreambleUnusable: break;
    default: return true;
    }
    failure = CliFailure::of(status, preamble, reason);
    return false;
}

bool writePicture(const QImage &picture, OutputTarget &target, CliFailure &failure)
{
    // The PNG is encoded into memory first, so an encoding failure leaves the output untouched.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG")) {
        failure = CliFailure::of(ExitStatus::OutputFile, target.path(), QStringLiteral("the picture could not be encoded"));
        return false;
    }
    // A file appears whole or not at all, an existing one staying until then; a device or pipe
    // is written in place.
    if (!target.open() || !target.write(png) || !target.commit()) {
        // cancel runs after whichever of the three steps fails, so a partly written file is never
        // committed.
        target.cancel();
        failure = CliFailure::of(ExitStatus::OutputFile, target.path(), target.reason());
        return false;
    }
    return true;
}

// Refuses an output that is a file the command reads, before any work is done.
bool checkOutput(const OutputTarget &target, const Recording &recording, const QString &preamble, CliFailure &failure)
{
    // The refusal is asked about every file the command reads, the recording's and the preamble's.
    // An empty answer means the output is none of them.
    const QString refusal = target.refusal(inputFilesOf(recording, preamble));
    if (refusal.isEmpty())
        return true;
    // The path is left empty because the refusal text itself names the files.
    failure = CliFailure::of(ExitStatus::OutputFile, QString(), refusal);
    return false;
}

// The markers of the recording's marker file (or its SigMF annotations) as the strip's ticks. A
// marker file that cannot be read is said, and the picture is made without its markers.
QVector<StripTick> markerTicks(Session &session, const QString &command)
{
    QString reason;
    // Only an unreadable marker file becomes a warning; any other load result goes on to build
    // ticks.
    if (session.setFileMarkersVisible(true, &reason) == Session::MarkerLoad::Unreadable) {
        reportWarning(command, session.markerFilePath(), QStringLiteral("markers not shown: %1").arg(reason));
        return {};
    }
    QVector<StripTick> ticks;
    // A marker becomes a tick only if its colour's group is visible. A colour missing from the
    // visibility map counts as hidden.
    for (const MarkerRecord &record : session.fileMarkers())
        if (session.markerGroupsVisible().value(record.color, false))
            ticks.append(StripTick{record.position, record.color});
    return ticks;
}

// The whole recording's overview, made by the same pass as the window's, with the chosen block
// and the markers marked. The block itself is not read: the overview needs only where it lies.
bool paintOverview(const Recording &recording, const BlockOptions &options, QSize size, bool rulers,
                   const QString &command, QImage &picture, CliFailure &failure)
{
    // The overview uses its own session. chooseBlock only works out the block's size from the
    // options, and together with options.start that size places the highlight.
    Session session;
    session.openRecording(recording);
    qint64 blockSize = 0;
    if (!chooseBlock(session.recording(), options, blockSize, failure))
        return false;
    const qint64 samples = overviewSampleCount(session.recording());
    // There is one bin per sample up to Overview::kMaxBins, so a recording shorter than that gets
    // as many bins as it has samples.
    QVector<OverviewBin> bins(int(std::min<qint64>(Overview::kMaxBins, samples)));
    // The progress callback always returns true, so the scan is never stopped from here. Any
    // ending other than Finished is an input-file failure.
    const OverviewScanResult scan = scanOverview(session.recording(), samples, bins, [](qint64) { return true; });
    if (scan.status != OverviewScanResult::Finished) {
        failure = CliFailure::of(ExitStatus::InputFile, recording.path, scan.reason);
        return false;
    }
    // markerTicks is given this same session, so the ticks come from the markers of the opened
    // recording.
    picture = overviewPicture(bins, samples, options.start, blockSize, size, markerTicks(session, command),
                              double(session.recording().sampleRate), rulers);
    return true;
}

// The chosen views of the block the options choose.
bool paintBlock(const Recording &recording, const BlockOptions &options, const FrameSettings &settings,
                PictureView view, const DetectorChoice &detector, const PictureLook &look, QSize size, QImage &picture,
                CliFailure &failure)
{
    Session session;
    // The settings first, so that the read computes the frame data once, under them.
    session.setFrameSettings(settings);
    if (!readRequestedBlock(session, recording, options, failure))
        return false;
    // The correlation is computed only when the detector is among the chosen views, so a
    // correlation detector with, say, the sonogram view alone reads no preamble.
    const bool shown = view == PictureView::All || view == PictureView::Detector;
    if (shown && detector.mode == DetectorMode::Correlation && !correlate(session, detector.preamble, failure))
        return false;
    picture = blockPicture(session, view, detector.mode, size, look);
    return true;
}

bool checkPicture(const QImage &picture, QSize size, const QString &output, CliFailure &failure)
{
    // A picture too large to hold comes back null rather than throwing.
    if (!picture.isNull())
        return true;
    // The failure names the output path and the size that could not be held.
    failure = CliFailure::of(ExitStatus::Memory, output,
                             QStringLiteral("a picture of %1 × %2 pixels cannot be held").arg(size.width()).arg(size.height()));
    return false;
}

} // namespace

int runRender(const QStringList &arguments)
{
    const QString command = QStringLiteral("render");
    QCommandLineParser parser;
    prepareParser(parser, QStringLiteral("Renders the views of one block of a recording as a PNG picture, as the "
                                         "window shows them."));
    addBlockOptions(parser);
    parser.addOption(QCommandLineOption(QStringLiteral("fft"), QStringLiteral("DFT size: 128, 256, 512 (default), 1024, 2048."),
                                        QStringLiteral("W")));
    parser.addOption(QCommandLineOption(QStringLiteral("window"),
                                        QStringLiteral("Window: none (default), hamming, hann, bartlett, blackman."),
                                        QStringLiteral("KIND")));
    parser.addOption(QCommandLineOption(QStringLiteral("log"), QStringLiteral("Levels in dB.")));
    parser.addOption(QCommandLineOption(QStringLiteral("view"),
                                        QStringLiteral("all (default), sonogram, spectrum, detector, plane or overview."),
                                        QStringLiteral("V")));
    parser.addOption(QCommandLineOption(QStringLiteral("detector"),
                                        QStringLiteral("Detector: amplitude (default), frequency, phase or correlation."),
                                        QStringLiteral("MODE")));
    parser.addOption(QCommandLineOption(QStringLiteral("preamble"),
                                        QStringLiteral("The preamble (16-bit I/Q) the correlation is searched for."),
                                        QStringLiteral("FILE")));
    parser.addOption(QCommandLineOption(QStringLiteral("no-rulers"), QStringLiteral("Leave the rulers out.")));
    parser.addOption(QCommandLineOption(QStringLiteral("auto-contrast"),
                                        QStringLiteral("Sonogram from its noise floor to its peak, as View > Auto contrast.")));
    parser.addOption(QCommandLineOption(QStringLiteral("brightness"),
                                        QStringLiteral("Sonogram brightness level, -100 to 100 (default 0)."),
                                        QStringLiteral("N")));
    parser.addOption(QCommandLineOption(QStringLiteral("colour-map"),
                                        QStringLiteral("Colours: classic (default), viridis, inferno or grey."),
                                        QStringLiteral("NAME")));
    parser.addOption(QCommandLineOption(QStringLiteral("width"),
                                        QStringLiteral("Picture width in pixels (default 1024; overview 1600)."),
                                        QStringLiteral("W")));
    parser.addOption(QCommandLineOption(QStringLiteral("height"),
                                        QStringLiteral("Picture height in pixels (default 768; overview 160)."),
                                        QStringLiteral("H")));
    parser.addOption(QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("The PNG to write; - for standard output."),
                                        QStringLiteral("OUT.png")));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The recording."));

    CliFailure failure;
    RecordingOptions recordingOptions;
    BlockOptions blockOptions;
    FrameSettings settings;
    PictureView view = PictureView::All;
    DetectorChoice detector;
    PictureLook look;
    bool overview = false;
    qint64 width = 0;
    qint64 height = 0;
    // The chain stops at its first failed reader. readView runs before width and height because
    // their defaults depend on it: 1600 × 160 for the overview, 1024 × 768 otherwise, with each
    // side between 16 and 8192.
    const bool parsed = parseArguments(parser, arguments, failure) && readRecordingOptions(parser, recordingOptions, failure)
                        && readBlockOptions(parser, blockOptions, failure) && readFrameSettings(parser, settings, failure)
                        && readView(parser, view, overview, failure) && readDetector(parser, detector, failure)
                        && readLook(parser, look, failure)
                        && readInteger(parser, QStringLiteral("width"), 16, 8192, overview ? 1600 : 1024, width, failure)
                        && readInteger(parser, QStringLiteral("height"), 16, 8192, overview ? 160 : 768, height, failure);
    if (!parsed) {
        if (failure.failed())
            reportFailure(command, failure);
        return failure.status;
    }
    const QStringList files = parser.positionalArguments();
    const QString output = parser.value(QStringLiteral("output"));
    // A wrong number of files is reported before a missing output.
    if (files.size() != 1 || output.isEmpty()) {
        reportFailure(command, CliFailure::of(ExitStatus::Usage, QString(),
                                              files.size() != 1 ? QStringLiteral("give exactly one recording")
                                                                : QStringLiteral("no output given; use -o OUT.png")));
        return ExitStatus::Usage;
    }

    Recording recording;
    QImage picture;
    // Both sides were checked to lie between 16 and 8192, so the casts to int keep their values.
    const QSize size{int(width), int(height)};
    OutputTarget target = output == QLatin1String("-") ? OutputTarget::standardOutput() : OutputTarget(output);
    // The output is checked right after the recording is described, so an output that is one of
    // the inputs is refused before any painting. The overview and block paths then share the null
    // check and the write.
    if (!describeRecording(files.first(), recordingOptions, recording, failure) || !checkOutput(target, recording, detector.preamble, failure)
        || !(overview ? paintOverview(recording, blockOptions, size, look.rulers, command, picture, failure)
                      : paintBlock(recording, blockOptions, settings, view, detector, look, size, picture, failure))
        || !checkPicture(picture, size, output, failure) || !writePicture(picture, target, failure)) {
        reportFailure(command, failure);
        return failure.status;
    }
    return ExitStatus::Ok;
}
