#pragma once

#include <QString>

// Text from outside (a file name, the system's words) made safe to show: every control
// character (C0, DEL, C1) and every byte of a name that is not UTF-8 (see filenamecodec.h)
// becomes a visible \xNN, any other lone surrogate \uNNNN, so that no escape sequence reaches a
// terminal and no line break splits a message. Printable text, any script, stays as it is.
QString visibleText(const QString &text);

// The same, keeping line feeds: for messages whose lines the program itself breaks.
QString visibleLines(const QString &text);
