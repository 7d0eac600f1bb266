#pragma once

// The DFT window applied to every frame; the values are the sonogram menu's action data.
enum class WindowKind { None = 0, Hamming = 1, Hann = 2, Bartlett = 3, Blackman = 4 };
