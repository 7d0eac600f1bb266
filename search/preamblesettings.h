#pragma once

// What the user chose for the preamble search.
struct PreambleSearchSettings
{
    // Least normalised correlation score (0 .. 1) at which a position is a candidate.
    float threshold = 0.6f;
    // Find copies up to ±0.5 % of the sample rate off frequency, at some cost in speed.
    bool frequencyTolerance = false;
};
