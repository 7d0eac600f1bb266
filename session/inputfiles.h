#pragma once

#include "outputtarget.h"
#include "recording.h"

#include <QVector>

// Every file read while the recording is open: the recording, its SigMF partners, its marker
// file and the preamble (when one is given). No output may take the place of any of them.
QVector<InputFile> inputFilesOf(const Recording &recording, const QString &preambleFile = QString());
