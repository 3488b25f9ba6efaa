// Importing transfer files into the archive.
#include "archiveimport.h"

#include "common/readfile.h"
#include "i18n/stringids.h"
#include "i18n/stringtable.h"

#include <QDir>
#include <QFileInfo>

namespace tablovane {

namespace {
constexpr char kDC3 = 0x13; // the caliper's end-of-transfer mark
}

ArchiveStoreResult importTransferFile(TransferArchive &archive, const QString &path, int languageOffset)
{
    ReadOutcome read = readWholeFile(path);
    if (!read) {
        ArchiveStoreResult failed;
        failed.message = StringTable::builtIn()
                             .text(languageOffset, Msg::ImportFailed)
                             .arg(QDir::toNativeSeparators(path), read.error);
        return failed;
    }
    QByteArray bytes = std::move(read.bytes);
    const qsizetype end = bytes.indexOf(kDC3);
    if (end >= 0)
        bytes.truncate(end);
    const QFileInfo info(path);
    return archive.store({bytes, info.lastModified().toUTC(), info.fileName(), true});
}

} // namespace tablovane
