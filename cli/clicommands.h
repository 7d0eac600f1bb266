#pragma once

#include <QStringList>

// The subcommands of tarvix-cli. Each takes the whole argument list (program, subcommand,
// options and files) and returns the process's exit status.
int runInfo(const QStringList &arguments);
int runRender(const QStringList &arguments);
int runFind(const QStringList &arguments);
int runExport(const QStringList &arguments);
int runBursts(const QStringList &arguments);
int runDemod(const QStringList &arguments);
