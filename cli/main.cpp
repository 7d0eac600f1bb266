#include "clicommands.h"
#include "clifailure.h"
#include "filenamecodec.h"
#include "visibletext.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <new>
#include <cstdio>

namespace {

const char usage[] =
    "Usage: tarvix-cli COMMAND [options] FILE...\n"
    "Tarvix without a window: the same reading, frames, pictures and search.\n"
    "\n"
    "Commands:\n"
    "  info    describe recordings (format, rate, centre, samples, duration, sources)\n"
    "  render  the views of one block as a PNG picture\n"
    "  find    search whole recordings for a preamble\n"
    "  export  one block as Save Block writes it\n"
    "  bursts  find and measure every burst of whole recordings\n"
    "  demod   demodulate every burst (or one span) of recordings into rows of bits\n"
    "\n"
    "Every command takes -r RATE and --format cu8|cs8|cs16|cf32 for what a file does not say,\n"
    "and --help for its own options.\n";

void printUsage(FILE *stream)
{
    std::fputs(usage, stream);
    std::fflush(stream);
}

// Debug messages and warnings of the libraries would add lines to the one line an error gets.
void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg)
        return;
    const QByteArray bytes = visibleText(message).toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

// The files a command line names, for a failure that belongs to no one step: the arguments
// after the command that are regular files.
QString filesNamed(const QStringList &arguments)
{
    QStringList files;
    for (int k = 2; k < arguments.size(); ++k)
        if (QFileInfo(arguments.at(k)).isFile())
            files.append(arguments.at(k));
    return files.join(QStringLiteral(", "));
}

int runCommand(const QString &command, const QStringList &arguments)
{
    if (command == QLatin1String("info"))
        return runInfo(arguments);
    if (command == QLatin1String("render"))
        return runRender(arguments);
    if (command == QLatin1String("find"))
        return runFind(arguments);
    if (command == QLatin1String("export"))
        return runExport(arguments);
    if (command == QLatin1String("bursts"))
        return runBursts(arguments);
    if (command == QLatin1String("demod"))
        return runDemod(arguments);
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        printUsage(stdout);
        return ExitStatus::Ok;
    }
    if (command.isEmpty()) {
        printUsage(stderr);
        return ExitStatus::Usage;
    }
    reportFailure(command, CliFailure::of(ExitStatus::Usage, QString(), QStringLiteral("no such command; see tarvix-cli --help")));
    return ExitStatus::Usage;
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(quietHandler);
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // Pictures are painted into images with no platform at all: a server needs no display.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvix-cli"));
    useLosslessFileNames();

    const QStringList arguments = QCoreApplication::arguments();
    try {
        return runCommand(command, arguments);
    } catch (const std::bad_alloc &) {
        // Whatever was not checked before it was allocated ends as a failure, not an abort.
        reportFailure(command, CliFailure::of(ExitStatus::Memory, filesNamed(arguments),
                                              QStringLiteral("out of memory: too large to hold")));
        return ExitStatus::Memory;
    }
}
