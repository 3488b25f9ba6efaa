// The editor's program, its file, undo history and recent programs.
#include "core/editor/programdocument.h"

#include "core/app/appcontext.h"
#include "core/i18n/stringids.h"
#include "core/model/programfile.h"

#include <QFileInfo>
#include <QUndoStack>
#include <functional>
#include <utility>

namespace tablovane {

// One change of the program: the program before and after it. The controls
// have already made the change when the step is pushed, so the first redo
// does nothing.
class ProgramDocument::Edit : public QUndoCommand
{
public:
    Edit(ProgramDocument &document, CaliperProgram before, CaliperProgram after, QString mergeKey)
        : m_document(document), m_before(std::move(before)), m_after(std::move(after)), m_key(std::move(mergeKey))
    {
    }
    int id() const override { return m_key.isEmpty() ? -1 : 1; }
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *edit = static_cast<const Edit *>(other);
        if (edit->m_key != m_key)
            return false;
        m_after = edit->m_after;
        // Typed and erased again: nothing left to undo.
        setObsolete(m_after == m_before);
        return true;
    }
    void undo() override { m_document.restore(m_before); }
    void redo() override
    {
        if (m_done)
            m_document.restore(m_after);
        m_done = true;
    }

private:
    ProgramDocument &m_document;
    CaliperProgram m_before;
    CaliperProgram m_after;
    QString m_key;
    bool m_done = false;
};

ProgramDocument::ProgramDocument(AppContext &context, QObject *parent)
    : QObject(parent), m_context(context), m_program(NewProgram()), m_recorded(m_program),
      m_currentFile(untitledName()), m_undo(new QUndoStack(this))
{
    connect(m_undo, &QUndoStack::cleanChanged, this, [this](bool clean) {
        if (!m_resetting)
            emit modifiedChanged(!clean);
    });
}

ProgramDocument::~ProgramDocument()
{
    // The steps refer to the document: they go before it does.
    m_undo->disconnect(this);
    delete m_undo;
}

bool ProgramDocument::isModified() const
{
    return !m_undo->isClean();
}

void ProgramDocument::newProgram()
{
    m_program = NewProgram();
    resetHistory();
    setCurrentFile(untitledName());
}

void ProgramDocument::replaceProgram(const CaliperProgram &program)
{
    m_program = program;
    resetHistory();
}

Result<void> ProgramDocument::open(const QString &path)
{
    const ProgramReadResult read = ReadProgramFile(path, m_context.language(), m_context.loadText(Msg::Gps),
                                                   ProgramFileRole::UserProgram);
    if (!read.ok())
        return read.failure();
    m_program = read.program;
    resetHistory();
    setCurrentFile(path);
    addRecentFile(path);
    return {};
}

Result<void> ProgramDocument::save(const QString &path)
{
    const ProgramWriteResult written = WriteProgramFile(path, m_program, m_context.language(),
                                                        m_context.programDirectory(), ProgramFileRole::UserProgram);
    if (!written.ok())
        return written.failure();
    m_undo->setClean();
    setCurrentFile(path);
    addRecentFile(path);
    return {};
}

void ProgramDocument::recordEdit(const QString &mergeKey)
{
    if (m_restoring || m_program == m_recorded)
        return;
    emit editRecorded();
    auto *edit = new Edit(*this, m_recorded, m_program, mergeKey);
    m_recorded = m_program;
    m_undo->push(edit);
}

void ProgramDocument::restore(const CaliperProgram &program)
{
    // The controls show the state put back; what they change while doing so
    // is no edit of the user's.
    m_restoring = true;
    m_program = program;
    m_recorded = program;
    emit programRestored();
    m_restoring = false;
}

void ProgramDocument::resetHistory()
{
    // Clearing the stack and marking it clean may each announce a change of
    // the clean state; the document says it once.
    m_recorded = m_program;
    const bool wasModified = isModified();
    m_resetting = true;
    m_undo->clear();
    m_undo->setClean();
    m_resetting = false;
    if (wasModified)
        emit modifiedChanged(false);
}

void ProgramDocument::setCurrentFile(const QString &path)
{
    if (path == m_currentFile)
        return;
    m_currentFile = path;
    emit currentFileChanged(path);
}

QStringList ProgramDocument::recentFiles() const
{
    return m_context.desktopState().recentPrograms();
}

bool ProgramDocument::isGone(const QString &recentFile)
{
    return !QFileInfo::exists(recentFile);
}

void ProgramDocument::addRecentFile(const QString &path)
{
    m_context.desktopState().addRecentProgram(path);
    emit recentFilesChanged();
}

void ProgramDocument::forgetRecentFile(const QString &path)
{
    m_context.desktopState().removeRecentProgram(path);
    emit recentFilesChanged();
}

void ProgramDocument::clearRecentFiles()
{
    m_context.desktopState().clearRecentPrograms();
    emit recentFilesChanged();
}

} // namespace tablovane
