// Checks a caliper program before it is saved or sent: the first failing
// rule gives its message and the control the editor focuses.
#pragma once

#include "core/i18n/language.h"
#include "core/model/caliperprogram.h"

#include <QString>

namespace tablovane {

class StringTable;

struct ValidationFocus
{
    enum class Target { None, HeaderType, HeaderValues, HeaderLength, HeaderDecimals, MeasureCell };
    Target target = Target::None;
    int row = -1;                        // header row 0-24 for the header targets
    int field = 0;                       // measure field 1-30 for MeasureCell
    MeasureLine line = MeasureLine::Name; // property line for MeasureCell
    bool operator==(const ValidationFocus &) const = default;
};

struct ValidationResult
{
    bool ok = true;
    QString message;       // shown in a warning box with the application's title
    ValidationFocus focus; // where the editor puts the focus
    explicit operator bool() const { return ok; }
};

// Runs every rule in order and stops at the first failure. Blanks the
// properties a TXT field does not use (header decimals; measure Des., Min.,
// Max. and Step), even when a later rule fails.
ValidationResult ValidateProgram(CaliperProgram &program, const StringTable &strings, Language language);

// The Ask If condition: one of > < = ! between two numeric operands, each
// optionally between two double quotes.
bool isValidAskIf(const QString &condition);

} // namespace tablovane
