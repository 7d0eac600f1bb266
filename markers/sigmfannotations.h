#pragma once

#include "markerfile.h"
#include "sigmfmeta.h"

#include <QVector>

// SigMF annotations shown as markers: each at its core:sample_start, one colour group per
// distinct label (in the order the labels first appear), every group shown.
MarkerFileContent annotationMarkers(const QVector<SigmfAnnotation> &_annotations);
