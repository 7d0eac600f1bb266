/*
 * Turns the program's arguments into one CommandLine: do nothing, print the usage, or open a file
 * with a sample rate. parseCommandLine checks the first argument for help and then for an existing
 * file. It looks for rate options only when at least two arguments follow the file. optionValue
 * finds each option by exact match and reads the next argument as a base-10 int.
 */
#include "commandline.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace {

// The value after the first exact occurrence of option, if it converts to a 32-bit int.
bool optionValue(const QStringList &arguments, const QString &option, bool *present, int *value)
{
    // indexOf matches whole elements only, so a repeated option takes its first value and
    // "-r=8000" is not found.
    const int index = arguments.indexOf(option);
    *present = index >= 0;
    // An option given as the last argument counts as present with no value; the caller treats that
    // as unreadable.
    if (!*present || index + 1 >= arguments.size())
        return false;
    bool ok = false;
    *value = arguments.at(index + 1).toInt(&ok, 10);
    return ok;
}

} // namespace

QString usageText()
{
    return QCoreApplication::translate(
        "MainWindow",
        "Usage summary: infile [fopts]\n"
        "FORMAT OPTIONS (fopts):\n"
        "Input file format options need only be supplied for files that are headerless.\n"
        "-r|--rate RATE           Sample rate of audio\n");
}

void writeUsage()
{
    const QByteArray text = usageText().toLocal8Bit() + '\n';
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    std::fflush(stdout);
}

bool asksForHelp(const QString &firstArgument)
{
    return firstArgument == QLatin1String("-h") || firstArgument == QLatin1String("--help");
}

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine result;
    if (arguments.size() < 2)
        return result;
    if (asksForHelp(arguments.at(1))) {
        result.action = CommandLine::Usage;
        return result;
    }

    // A first argument that is not an existing file gets the usage, as help does.
    const QFileInfo info(arguments.at(1));
    if (!info.exists()) {
        result.action = CommandLine::Usage;
        return result;
    }
    result.action = CommandLine::Open;
    result.filePath = info.absoluteFilePath();
    // One argument after the file cannot be an option with a value, so the rate stays 0.
    if (arguments.size() <= 3)
        return result;

    // 8000 is kept when neither -r nor --rate is among the arguments.
    int rate = 8000;
    bool present = false;
    int value = 0;
    bool ok = true;
    if (optionValue(arguments, QStringLiteral("-r"), &present, &value))
        rate = value;
    else if (present)
        ok = false;

    // --rate wins when both options parse: "-r 48000 --rate 96000" gives 96000. An unreadable
    // --rate, or an unreadable -r, forces 0 whatever the other one gave.
    const bool longParsed = optionValue(arguments, QStringLiteral("--rate"), &present, &value);
    if (present && !longParsed) {
        rate = 0;
    } else {
        if (present)
            rate = value;
        if (!ok)
            rate = 0;
    }
    // A rate of 0 or below cannot be divided by; the format dialog asks for one instead.
    result.rate = rate > 0 ? rate : 0;
    return result;
}
