// The cubing workbook: the results table on the worksheet "Calliper" with
// the title, the picture, borders round every species table and the volume
// formulas and totals.
#pragma once

#include "core/common/failure.h"

#include <QString>

namespace tablovane {

struct CubingResult;

struct CubingWorkbookResult
{
    bool ok = false;
    QString error;            // why the workbook could not be written
    Failure failure;          // what the user is told then
    bool pictureMissing = false; // the picture could not be read; the workbook has none
    Message notice;              // what the user is told then
    explicit operator bool() const { return ok; }
};

// Writes the workbook of `results` to `outputPath` (Office Open XML),
// replacing the file only once it is complete. `measureDefinitionCount`
// decides the last bordered column (G for the five measure fields of a
// cubing program). A picture that cannot be read leaves the workbook
// without it.
CubingWorkbookResult WriteCubingWorkbook(const CubingResult &results, int measureDefinitionCount,
                                         const QString &picturePath, const QString &outputPath);

// The last column of the borders and formulas of a species table: column
// 2 + the number of measure definitions, but never before column G, which
// holds the volume.
int cubingLastColumn(int measureDefinitionCount);

} // namespace tablovane
