#pragma once

#include <QString>

// One field of a CSV record as RFC 4180 writes it: as it is, or, when it holds a comma, a quote,
// a carriage return or a line feed, in quotes with each quote doubled.
QString csvField(const QString &field);
