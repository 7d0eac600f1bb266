#pragma once

#include <QString>

// Outside files (recordings, marker files, preambles, metadata) are read only when they are
// regular files, directly or through symbolic links: opening a FIFO blocks until a writer comes,
// and a device such as /dev/zero never ends. Returns true for a regular file; otherwise false,
// and reason (when given) says in the system's words what the path is instead.
bool isRegularFile(const QString &path, QString *reason = nullptr);

// A regular file (or a link to one) that can be opened for reading now. Otherwise false, and
// reason says why in the system's words.
bool isReadableRegularFile(const QString &path, QString *reason = nullptr);

// True when path exists but is neither a regular file nor a folder (through links): a FIFO, a
// device or a socket, which the program never opens.
bool isSpecialFile(const QString &path);

// The system's text for an error number ("No space left on device"); "Unknown error" only for 0.
QString systemErrorText(int errorNumber);

// The reason to show for a failed file operation: the file object's own text when it says more
// than "Unknown error" (a short write sets no error of its own), otherwise the system's text for
// the error number saved right after the failing call.
QString fileFailureReason(const QString &deviceErrorString, int savedErrorNumber);
