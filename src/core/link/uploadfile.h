// The file an upload sends: the program in memory written to output.prg and
// read back, as the caliper gets it.
#pragma once

#include "core/common/failure.h"
#include "core/i18n/language.h"
#include "core/model/caliperprogram.h"

#include <QByteArray>
#include <QString>

namespace tablovane {

struct UploadFile
{
    enum class Status {
        Ready,
        Empty,       // the written file is 0 bytes long (Msg::NothingToLoad)
        WriteFailed, // a word file is missing or the file cannot be written; nothing may be sent
        Unreadable,  // the written file cannot be read back
    };
    Status status = Status::Ready;
    QByteArray content;
    Failure failure; // why nothing may be sent (empty when Ready)
};

// Writes `program` to `outputPath` with the word files of `wordDirectory`
// and reads it back. A failed write never lets an older output.prg be sent.
UploadFile prepareUploadFile(const CaliperProgram &program, Language language, const QString &wordDirectory,
                             const QString &outputPath);

} // namespace tablovane
