// Importing a stored transfer file (.RAW, .dat) into the archive, as the
// archive window and the command-line tool do it.
#pragma once

#include "core/archive/transferarchive.h"

#include <QString>

namespace tablovane {

// Reads the file, keeps it up to its first DC3 (as a reception would) and
// stores it with the file's name as its source and its last change as the
// time it was received. A file that cannot be read, or holds nothing before
// its end mark (an empty file), fails with a message naming it and nothing is
// stored. The bytes of a deleted transfer restore it.
ArchiveStoreResult importTransferFile(TransferArchive &archive, const QString &path);

} // namespace tablovane
