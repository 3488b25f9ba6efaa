// Writing and reading back output.prg for an upload.
#include "core/link/uploadfile.h"

#include "core/i18n/stringids.h"
#include "core/model/programfile.h"

#include <QDir>
#include <QFile>

namespace tablovane {

UploadFile prepareUploadFile(const CaliperProgram &program, Language language, const QString &wordDirectory,
                             const QString &outputPath)
{
    UploadFile upload;
    const ProgramWriteResult written = WriteProgramFile(outputPath, program, language, wordDirectory);
    // A failed write returns before the file is opened, so nothing an earlier run left at
    // outputPath is read back as content.
    if (!written.ok()) {
        upload.status = UploadFile::Status::WriteFailed;
        upload.failure = written.failure();
        return upload;
    }
    QFile file(outputPath);
    if (!file.open(QIODevice::ReadOnly)) {
        upload.status = UploadFile::Status::Unreadable;
        upload.failure = Failure(Msg::ProgramFileUnreadable, {QDir::toNativeSeparators(outputPath)});
        return upload;
    }
    // The content is the file's bytes as read back, not the program in memory. A 0-byte file is
    // marked Empty; otherwise the status stays Ready.
    upload.content = file.readAll();
    if (upload.content.isEmpty()) {
        upload.status = UploadFile::Status::Empty;
        upload.failure = Failure(Msg::NothingToLoad);
    }
    return upload;
}

} // namespace tablovane
