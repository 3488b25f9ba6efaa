// Preview texts of the editor's displays: how the caliper shows a header or
// lot row (`FormatHeader`) and the value pattern of a measure field.
#pragma once

#include "core/model/caliperprogram.h"

#include <QString>
#include <optional>

namespace tablovane {

// Shown when a pattern cannot be built (the decimals leave no room).
inline constexpr const char *kPreviewError = "ERROR";

// `length` nines; with decimals d > 0 the last d of them follow a point:
// length 5 with 2 decimals gives "99.99". Empty optional when the decimals
// leave no room for the point or the length is not usable.
std::optional<QString> ninesPattern(const QString &length, const QString &decimals);

// The format line of header or lot row `rivi` in the header or lot display.
QString FormatHeader(const CaliperProgram &program, int rivi);

// The value line of measure field `field` in the measure display. An empty
// optional means the line keeps what it showed before (MDIA, GPS and CALC
// fields have no pattern of their own).
std::optional<QString> measureValuePreview(const CaliperProgram &program, int field);

// The field the measure display shows after page `page` (0 before the
// first): the next field when it has a name, otherwise field 1.
int nextMeasurePage(const CaliperProgram &program, int page);

} // namespace tablovane
