// Writes the field's recordings (see fieldrecordings.h) into the folder given as the only
// argument (default: ./field).
#include "fieldrecordings.h"

#include <cstdio>

int main(int argc, char **argv)
{
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("field");
    if (!fieldrecordings::writeFieldRecordings(folder)) {
        std::fprintf(stderr, "make_field_recordings: cannot write into %s\n", qPrintable(folder));
        return 1;
    }
    return 0;
}
