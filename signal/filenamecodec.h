#pragma once

// File names on Linux are bytes, and not every name is valid UTF-8. Qt reads the program's
// arguments and every file name through the locale's codec, whose UTF-8 turns an invalid byte
// into U+FFFD: such a file can then be named but not opened. Under a UTF-8 locale this makes
// the conversion lossless instead: valid UTF-8 reads as before, and each byte that is not part
// of it reads as the lone surrogate U+DC80 + (byte - 0x80) and is written back as that byte.
// Call it once, after the application object is made and before the arguments are read.
void useLosslessFileNames();
