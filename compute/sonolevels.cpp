/*
 * Picks the sonogram's brightness window and turns frame values into palette positions through
 * rescaleToPaletteIndices, with auto contrast supplying the range itself.
 */
#include "sonolevels.h"

#include "autocontrast.h"

LevelChoice sonoLevelChoice(int brightLevel, bool autoContrast, bool measure)
{
    if (autoContrast)
        return LevelChoice{float(brightLevel), float(brightLevel + 255), measure, true};
    return LevelChoice{float(brightLevel + 100), float(brightLevel + 355), measure, false};
}

bool derivePaletteLevels(const QVector<float> &values, const LevelChoice &choice, LevelRange &range,
                         QVector<quint8> &levels)
{
    if (values.isEmpty())
        return false;
    // Auto contrast measures its own range and hands it to the same pass.
    bool measure = choice.measure;
    if (measure && choice.autoContrast) {
        range = autoContrastRange(values);
        measure = false;
    }
    rescaleToPaletteIndices(values, choice.lo, choice.hi, measure, range, levels);
    // Reports the choice's own measure flag, not the local one, so an auto-contrast pass still
    // counts as measured.
    return choice.measure;
}
