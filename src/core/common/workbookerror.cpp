// libxlsxwriter failures as texts.
#include "core/common/workbookerror.h"

#include <cstring>

namespace tablovane {

QString workbookErrorText(lxw_error error, int systemError)
{
    QString text = QString::fromUtf8(lxw_strerror(error));
    // Only failures of the output file, temporary files and zip operations get a system reason
    // appended. Every other error keeps just the library's text.
    switch (error) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        // A zero errno means the system gave no reason, so the library's text stands alone.
        if (systemError != 0)
            text += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(systemError)));
        break;
    default:
        break;
    }
    return text;
}

} // namespace tablovane
