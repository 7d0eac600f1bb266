#include "clifailure.h"

#include "visibletext.h"

#include <cstdio>

namespace {

void writeLine(const QString &line)
{
    // One line, and nothing a name or the system's words hold reaches the terminal as a control.
    const QByteArray bytes = visibleText(line).toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

void reportFailure(const QString &command, const CliFailure &failure)
{
    QString line = QStringLiteral("tarvix-cli %1: ").arg(command);
    if (!failure.subject.isEmpty())
        line += failure.subject + QStringLiteral(": ");
    writeLine(line + failure.reason);
}

void reportWarning(const QString &command, const QString &file, const QString &text)
{
    writeLine(QStringLiteral("tarvix-cli %1: %2: warning: %3").arg(command, file, text));
}
