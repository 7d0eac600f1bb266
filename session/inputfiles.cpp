/*
 * Lists every file the open recording reads, each with the role a message names it by, and skips
 * empty paths.
 */
#include "inputfiles.h"

#include "markerfile.h"
#include "sigmfmeta.h"

QVector<InputFile> inputFilesOf(const Recording &recording, const QString &preambleFile)
{
    QVector<InputFile> inputs;
    const auto add = [&inputs](const QString &path, const QString &role) {
        if (!path.isEmpty())
            inputs.append({path, role});
    };
    add(recording.path, QStringLiteral("the recording"));
    add(recording.metadataPath, QStringLiteral("the recording's metadata"));
    // Either file of a pair may be named, whichever of them the recording was opened by.
    if (isSigmfPath(recording.path)) {
        add(sigmfDataPath(recording.path), QStringLiteral("the recording's data"));
        add(sigmfMetaPath(recording.path), QStringLiteral("the recording's metadata"));
    }
    // A marker path is only derived from a non-empty recording path.
    if (!recording.path.isEmpty())
        add(markerFilePathFor(recording.path), QStringLiteral("the recording's marker file"));
    add(preambleFile, QStringLiteral("the preamble"));
    return inputs;
}
