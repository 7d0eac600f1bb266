/*
 * Checks that the SigMF metadata file is regular and within maxSigmfMetaBytes, then reads it.
 * appendSigmfAnnotations builds the new text, and replaceFileContent writes it back. The first
 * failing step sets _error and returns false.
 */
#include "annotationappend.h"

#include "markerdeletion.h"
#include "regularfile.h"
#include "sigmfmeta.h"

#include <QFile>

bool appendAnnotationsToFile(const QString &_path, const QJsonArray &_annotations, QString *_error)
{
    if (!isRegularFile(_path, _error))
        return false;
    QFile file(_path);
    if (file.size() > maxSigmfMetaBytes) {
        *_error = QStringLiteral("the file is larger than %1 bytes").arg(maxSigmfMetaBytes);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *_error = file.errorString();
        return false;
    }
    // The read stays capped at the limit even if the file grew after the size check.
    const QByteArray content = file.read(maxSigmfMetaBytes);
    file.close();
    QByteArray changed;
    if (!appendSigmfAnnotations(content, _annotations, changed, _error))
        return false;
    return replaceFileContent(_path, changed, _error);
}
