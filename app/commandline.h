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

CommandLine parseCommandLine(const QStringList &arguments);
QString usageText();
