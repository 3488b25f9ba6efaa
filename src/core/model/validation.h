// Checks a caliper program before it is saved or sent: the first failing
// rule gives its failure and the control the editor focuses.
#pragma once

#include "core/common/failure.h"
#include "core/model/caliperprogram.h"

#include <QString>

namespace tablovane {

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
    Failure failure;       // none when the program passes; shown in a warning box with the application's title
    ValidationFocus focus; // where the editor puts the focus
    bool ok() const { return failure.isEmpty(); }
    explicit operator bool() const { return ok(); }
};

// Runs every rule in order and stops at the first failure. Blanks the
// properties a TXT field does not use (header decimals; measure Des., Min.,
// Max. and Step), even when a later rule fails.
ValidationResult ValidateProgram(CaliperProgram &program);

// The Ask If condition: one of > < = ! between two numeric operands, each
// optionally between two double quotes.
bool isValidAskIf(const QString &condition);

} // namespace tablovane
