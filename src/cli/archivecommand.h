// What the archive's commands share: the --database option and opening the
// archive it names.
#pragma once

#include "cli/command.h"

#include <functional>

namespace tablovane {
class TransferArchive;
}

namespace tablovane::cli {

inline constexpr OptionDecl kDatabaseOption{
    "database", "URL",
    "the archive: sqlite:PATH or postgresql://USER@HOST:PORT/DATABASE (default: the local archive)"};

// How a command uses the archive: reading works on an archive that cannot
// be written (the user is told why), the check reads even a damaged file.
enum class Access { Read, Write, Check };

// Opens the archive --database names (the local one by default) and runs
// `body` on it. A wrong URL is a usage error (exit 2); an archive that
// cannot be opened prints why (exit 1).
int withArchive(const Invocation &call, Access access, const std::function<int(TransferArchive &)> &body);

} // namespace tablovane::cli
