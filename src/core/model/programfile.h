// The .prg program file: the caliper's own line format, also sent to the
// caliper by the upload.
#pragma once

#include "core/common/failure.h"
#include "core/i18n/language.h"
#include "core/model/caliperprogram.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

namespace tablovane {

inline constexpr const char *kProgramFileVersion = "2.5";

// The program's lines (version, header, lot, measure and start value
// lines) followed by `wordLines`, each ended by CR LF, in the language's
// code page.
QByteArray programFileBytes(const CaliperProgram &program, Language language,
                            const QList<QByteArray> &wordLines);

// Whose program file is read or written, which decides how a failure is
// worded: the program file the user chose in the editor (Open, Save), or a
// file the program reads or writes itself (output.prg of the upload) or the
// tool was told to use.
enum class ProgramFileRole { UserProgram, OtherFile };

class ProgramWriteResult
{
public:
    enum class Error { None, WordFile, Write };
    ProgramWriteResult() = default;
    ProgramWriteResult(Error why, QString what, Failure failure)
        : error(why), detail(std::move(what)), m_failure(std::move(failure))
    {
    }

    Error error = Error::None;
    QString detail; // the word file that is missing, or the system's write error
    bool ok() const { return error == Error::None; }
    // What the user is told when the file was not written (empty when it was).
    const Failure &failure() const { return m_failure; }

private:
    Failure m_failure;
};

// Writes the program with the word lines of `wordDirectory` to `path`. The
// file is replaced only when everything could be written; on any failure
// the old file stays as it was.
ProgramWriteResult WriteProgramFile(const QString &path, const CaliperProgram &program, Language language,
                                    const QString &wordDirectory,
                                    ProgramFileRole role = ProgramFileRole::OtherFile);

class ProgramReadResult
{
public:
    enum class Status { Complete, CannotOpen, Partial };
    Status status = Status::Complete;
    CaliperProgram program = NewProgram();
    int fileVersion = 0;
    int stoppedAtLine = 0; // 1-based line that could not be applied (Partial)
    bool ok() const { return status == Status::Complete; }
    // What the user is told when the file was not read whole (empty when it
    // was, and from parseProgramFile, which knows no file name).
    const Failure &failure() const { return m_failure; }

private:
    friend ProgramReadResult ReadProgramFile(const QString &, Language, const QString &, ProgramFileRole);
    Failure m_failure;
};

// Parses program file content. `gpsCaption` is Msg::Gps of the current
// language ("Gps"): a measure field with exactly that name loses it when
// its type is set, as in the editor.
ProgramReadResult parseProgramFile(const QByteArray &bytes, Language language,
                                   const QString &gpsCaption);
ProgramReadResult ReadProgramFile(const QString &path, Language language, const QString &gpsCaption,
                                  ProgramFileRole role = ProgramFileRole::OtherFile);

} // namespace tablovane
