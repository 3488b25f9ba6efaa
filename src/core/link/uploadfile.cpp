// Writing and reading back output.prg for an upload.
#include "uploadfile.h"

#include "i18n/stringids.h"
#include "i18n/stringtable.h"
#include "model/programfile.h"

#include <QFile>

namespace tablovane {

UploadFile prepareUploadFile(const CaliperProgram &program, int languageOffset, const QString &wordDirectory,
                             const QString &outputPath)
{
    UploadFile upload;
    const StringTable &strings = StringTable::builtIn();
    const ProgramWriteResult written = WriteProgramFile(outputPath, program, languageOffset, wordDirectory);
    if (!written.ok()) {
        upload.status = UploadFile::Status::WriteFailed;
        upload.message = programWriteFailure(written, outputPath, ProgramWriteTarget::OtherFile).text(languageOffset);
        return upload;
    }
    QFile file(outputPath);
    if (!file.open(QIODevice::ReadOnly)) {
        upload.status = UploadFile::Status::Unreadable;
        return upload;
    }
    upload.content = file.readAll();
    if (upload.content.isEmpty()) {
        upload.status = UploadFile::Status::Empty;
        upload.message = strings.text(languageOffset, Msg::NothingToLoad);
    }
    return upload;
}

} // namespace tablovane
