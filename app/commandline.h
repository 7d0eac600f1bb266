#pragma once

#include <QString>
#include <QStringList>

// What the arguments after the program ask for. A rate of 0 means "ask the user".
struct CommandLine
{
    enum Action { Nothing, Usage, Open };
    Action action = Nothing;
    QString filePath;  // absolute
    int rate = 0;
};

// "-h" or "--help" as the first argument asks for the usage, before any file is looked for.
bool asksForHelp(const QString &firstArgument);
CommandLine parseCommandLine(const QStringList &arguments);
QString usageText();
// The usage text and an empty line on standard output, flushed.
void writeUsage();
