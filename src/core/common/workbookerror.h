// The text of a libxlsxwriter failure for the user, shared by the two
// workbook writers (transfer and cubing).
#pragma once

#include <QString>
#include <xlsxwriter.h>

namespace tablovane {

// libxlsxwriter's own text for `error`; when writing one of its files
// failed, followed by the system's reason `systemError` (an errno taken
// right after the call), so that a full disk says "No space left on device"
// rather than only "Zip generic error".
QString workbookErrorText(lxw_error error, int systemError);

} // namespace tablovane
