/*
 * Quotes a CSV field only when it must: a"b,c comes out as "a""b,c", while abc stays as it is.
 */
#include "csvfield.h"

QString csvField(const QString &field)
{
    const bool plain = !field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"'))
                       && !field.contains(QLatin1Char('\r')) && !field.contains(QLatin1Char('\n'));
    if (plain)
        return field;
    return QLatin1Char('"') + QString(field).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}
