#include "clifailure.h"

#include <cstdio>

void reportFailure(const QString &command, const CliFailure &failure)
{
    QString line = QStringLiteral("tarvix-cli %1: ").arg(command);
    if (!failure.subject.isEmpty())
        line += failure.subject + QStringLiteral(": ");
    // One line, whatever the system's words held.
    line += QString(failure.reason).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}
