// The program the editor works on, without any window: the program value,
// the file it came from, its undo history and unsaved state, Open, Save and
// the list of recently used programs.
#pragma once

#include "core/common/failure.h"
#include "core/model/caliperprogram.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QUndoStack;

namespace tablovane {

class AppContext;

class ProgramDocument : public QObject
{
    Q_OBJECT
public:
    // The file a program never saved is shown as.
    static QString untitledName() { return QStringLiteral("Noname.prg"); }

    explicit ProgramDocument(AppContext &context, QObject *parent = nullptr);
    ~ProgramDocument() override;

    const CaliperProgram &program() const { return m_program; }
    // The program for the editing controls, which change it in place; each
    // change is then recorded with recordEdit. The object stays the same
    // for the document's life, so a control may keep a reference to it.
    CaliperProgram &editableProgram() { return m_program; }

    // The path of the program's file, or untitledName() for a program
    // never saved.
    QString currentFile() const { return m_currentFile; }
    bool hasFile() const { return m_currentFile != untitledName(); }

    // Unsaved changes: the undo stack is away from the state last opened or
    // saved.
    bool isModified() const;
    QUndoStack *undoStack() const { return m_undo; }

    // An empty program without a file.
    void newProgram();
    // Takes `program` as a file read does, keeping the file name; nothing
    // is left to undo or to save.
    void replaceProgram(const CaliperProgram &program);
    // Reads the program file `path`. A file that cannot be read, or only in
    // part, changes nothing: the program and its file stay, so that a later
    // Save cannot overwrite that file with what little was read.
    Result<void> open(const QString &path);
    // Writes the program to `path`. Only a file written whole is replaced;
    // on a failure the program keeps the file it had and stays modified.
    Result<void> save(const QString &path);

    // Records the change the controls made to the program as one step of
    // the undo stack; steps with the same non-empty key merge (typing into
    // one box). Nothing is recorded when the program is as the last step
    // left it, nor while an undo or redo puts a state back.
    void recordEdit(const QString &mergeKey = QString());

    // Recently used programs, newest first; Open and Save put their file first.
    QStringList recentFiles() const;
    // A recent entry whose file no longer exists.
    static bool isGone(const QString &recentFile);
    void forgetRecentFile(const QString &path);
    void clearRecentFiles();

signals:
    // Open, Save or New gave the program another file (or none).
    void currentFileChanged(const QString &file);
    void modifiedChanged(bool modified);
    // An undo or redo put a recorded state back into the program.
    void programRestored();
    // A change of the program became a step of the undo stack.
    void editRecorded();
    void recentFilesChanged();

private:
    class Edit;
    void restore(const CaliperProgram &program);
    void resetHistory();
    void setCurrentFile(const QString &path);
    void addRecentFile(const QString &path);

    AppContext &m_context;
    CaliperProgram m_program;
    CaliperProgram m_recorded; // the program as the undo stack last left it
    QString m_currentFile;
    QUndoStack *m_undo = nullptr;
    bool m_restoring = false;
    bool m_resetting = false;
};

} // namespace tablovane
