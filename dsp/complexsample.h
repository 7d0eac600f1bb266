#pragma once

#include <QVector>

// One complex sample as the recordings and the DFT see it: I then Q, two 32-bit floats,
// laid out exactly like fftwf_complex so blocks can be handed to FFTW without copying.
struct Complex32f
{
    float re;
    float im;
};
Q_DECLARE_TYPEINFO(Complex32f, Q_PRIMITIVE_TYPE);

using SampleBlock = QVector<Complex32f>;
