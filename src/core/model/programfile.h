// The .prg program file: the caliper's own line format, also sent to the
// caliper by the upload.
#pragma once

#include "common/failure.h"
#include "model/caliperprogram.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tablovane {

inline constexpr const char *kProgramFileVersion = "2.5";

// The program's lines (version, header, lot, measure and start value
// lines) followed by `wordLines`, each ended by CR LF, in the language's
// code page.
QByteArray programFileBytes(const CaliperProgram &program, int languageOffset,
                            const QList<QByteArray> &wordLines);

struct ProgramWriteResult
{
    enum class Error { None, WordFile, Write };
    Error error = Error::None;
    QString detail; // the word file that is missing, or the system's write error
    bool ok() const { return error == Error::None; }
};

// Writes the program with the word lines of `wordDirectory` to `path`. The
// file is replaced only when everything could be written; on any failure
// the old file stays as it was.
ProgramWriteResult WriteProgramFile(const QString &path, const CaliperProgram &program,
                                    int languageOffset, const QString &wordDirectory);

// Whose file a failed program write was meant for: the program file the
// user chose (the editor's Save), or a file the program writes itself
// (output.prg of the upload) or the tool was told to write.
enum class ProgramWriteTarget { UserProgram, OtherFile };

// The failure to show for a failed write of `path` (empty when it succeeded).
Failure programWriteFailure(const ProgramWriteResult &written, const QString &path, ProgramWriteTarget target);

struct ProgramReadResult
{
    enum class Status { Complete, CannotOpen, Partial };
    Status status = Status::Complete;
    CaliperProgram program = NewProgram();
    int fileVersion = 0;
    int stoppedAtLine = 0; // 1-based line that could not be applied (Partial)
    bool ok() const { return status == Status::Complete; }
};

// Parses program file content. `gpsCaption` is Msg::Gps of the current
// language ("Gps"): a measure field with exactly that name loses it when
// its type is set, as in the editor.
ProgramReadResult parseProgramFile(const QByteArray &bytes, int languageOffset,
                                   const QString &gpsCaption);
ProgramReadResult ReadProgramFile(const QString &path, int languageOffset, const QString &gpsCaption);

} // namespace tablovane
