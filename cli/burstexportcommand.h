#pragma once

#include "clioptions.h"

#include <QCommandLineParser>
#include <QStringList>

// The options of export that write each burst as a SigMF pair of its own.
void addBurstExportOptions(QCommandLineParser &parser);

// export --bursts DIR: every burst of the recording (or those of --kind K) written into DIR;
// returns the exit status, having reported any failure.
int exportBurstPairs(const QCommandLineParser &parser, const QStringList &files, const RecordingOptions &recordingOptions);
