// frmLataus: loads the program being edited into the caliper. Load writes
// output.prg, opens the chosen port and runs the upload; Cancel, Close and
// the window's close box end a running upload at once.
#pragma once

#include "core/link/uploadprotocol.h"
#include "core/model/caliperprogram.h"
#include "gui/link/caliperwindow.h"

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tablovane {

class UploadWindow : public CaliperWindow
{
    Q_OBJECT
public:
    // `programBoxText`: the program's name as the main window shows it
    // ("[Noname.prg]" or "[path]"), for information only.
    UploadWindow(AppContext &context, Prompter &prompter, const CaliperProgram &program,
                 const QString &programBoxText, QWidget *parent = nullptr);
    ~UploadWindow() override;

    // The upload's timings; the defaults are the caliper's.
    void setTiming(const UploadProtocol::Timing &timing) { m_timing = timing; }

    bool isUploading() const;

    // The commands of the window's buttons.
    void load();
    void cancel();

private:
    void cancelExchange() override { cancel(); }
    void onProgress(int percent);
    void onFinished(UploadProtocol::Outcome outcome);

    CaliperProgram m_program;
    UploadProtocol::Timing m_timing;
    UploadProtocol *m_upload = nullptr;

    QLineEdit *m_programBox = nullptr;
    QPlainTextEdit *m_instructions = nullptr;
    QPushButton *m_load = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_close = nullptr;
    QProgressBar *m_progress = nullptr;
};

} // namespace tablovane
