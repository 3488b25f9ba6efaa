// Value list files (.lst): one list entry per line, so that a list can be
// reused across programs.
#pragma once

#include "core/common/failure.h"
#include "core/i18n/language.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tablovane {

// The lines of a .lst file. A line ends at a carriage return, which may be
// followed by a line feed; a lone line feed does not end a line. A final
// line end does not start another line, so an empty file has no lines.
QStringList parseValueListFile(const QByteArray &bytes, Language language);

// The entries that are not blank, each as it is (not trimmed) followed by
// CR LF, in the language's code page.
QByteArray valueListFileBytes(const QStringList &entries, Language language);

Result<QStringList> readValueListFile(const QString &path, Language language);
// Replaces the file only once all of it is written.
Result<void> writeValueListFile(const QString &path, const QStringList &entries, Language language);

} // namespace tablovane
