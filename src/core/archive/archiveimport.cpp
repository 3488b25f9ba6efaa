// Importing transfer files into the archive.
#include "core/archive/archiveimport.h"

#include "core/common/readfile.h"
#include "core/i18n/stringids.h"
#include "core/transfer/transferfile.h"

#include <QDir>
#include <QFileInfo>

namespace tablovane {

ArchiveStoreResult importTransferFile(TransferArchive &archive, const QString &path)
{
    ReadOutcome read = readWholeFile(path);
    if (!read) {
        ArchiveStoreResult failed;
        failed.failure = Failure(Msg::ImportFailed, {QDir::toNativeSeparators(path), read.error});
        return failed;
    }
    const QByteArray bytes = receivedPart(std::move(read.bytes));
    // An empty file (or one that starts with its end mark) is no transfer;
    // a reception with no data is not kept either.
    if (bytes.isEmpty()) {
        ArchiveStoreResult failed;
        failed.failure =
            Failure(Msg::ImportFailed, {QDir::toNativeSeparators(path)}).addArg(Failure(Msg::ImportEmpty));
        return failed;
    }
    const QFileInfo info(path);
    return archive.store({bytes, info.lastModified().toUTC(), info.fileName(), true});
}

} // namespace tablovane
