#pragma once

#include <QString>
#include <limits>

// What a recording's file name tells of it, by the conventions the field's tools follow when
// they name their captures. Nothing here opens the file.

// The sample format a suffix stands for (case-insensitive, without the dot): a resolution code of
// recording.h, or 0 when the suffix names no format.
int resolutionOfSuffix(const QString &suffix);

// The rate, capture centre and (for one tool's names) format that a file name states.
struct NameHints
{
    qint64 sampleRate = 0;                                             // Hz; 0 when the name says none
    double centerFrequency = std::numeric_limits<double>::quiet_NaN();  // Hz; NaN when it says none
    int resolution = 0;                                                // 0 when the name says none
};

// Reads the name of a recording (a path or a bare file name) by these rules, tokens being the
// parts of the name before its last dot, cut at underscores:
//  - gqrx_<date>_<time>_<frequency>_<rate>_fc: frequency and rate in Hz, complex float samples;
//  - a token <number>Hz, <number>kHz, <number>MHz or <number>GHz: the capture centre;
//  - tokens <number>k and <number>M (rtl_433): the rate is the k token, or the smaller of two M
//    tokens; the centre is the M token of at least 1 MHz that is not the rate.
// A lone number, or tokens that allow more than one reading, give nothing. A saved block's name
// ends in "(IQ_Fc<shift>_Fd<rate>_Sb<first>[_INV])" (once per save): the rules read what comes
// before it; the block is 16-bit, Fd is its rate, and a centre read there, moved by Fc, its centre.
NameHints nameHints(const QString &fileName);

// Whether raw 16-bit data named like this recording would be read as something else: its suffix
// or its name declares another format, or the suffix is a container's (WAV, SigMF).
bool nameDeclaresOtherThan16Bit(const QString &path);
