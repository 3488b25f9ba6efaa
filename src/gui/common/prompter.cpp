// The real message boxes, file dialogs and print dialog.
#include "gui/common/prompter.h"

#include "gui/common/desktop.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStringList>
#include <QUrl>

namespace tablovane {

QString dialogFilter(const QString &pipeFilter)
{
    const QStringList parts = pipeFilter.split(u'|');
    QStringList filters;
    // Pairs are taken while both halves exist, so a trailing description without patterns is
    // dropped; "Images|*.png;*.jpg|All|*.*" gives "Images (*.png *.jpg);;All (*.*)", because Qt
    // separates patterns with spaces and filters with ";;".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters.append(QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(u';', u' ')));
    return filters.join(QStringLiteral(";;"));
}

Prompter::Answer WidgetPrompter::message(QWidget *parent, const QString &title, const QString &text, Icon icon,
                                         Buttons buttons)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::SaveDiscardCancel:
        box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        // Save is the default button, so Enter saves.
        box.setDefaultButton(QMessageBox::Save);
        // Captions left empty by setSaveButtonTexts keep Qt's own text.
        if (!m_saveText.isEmpty())
            box.button(QMessageBox::Save)->setText(m_saveText);
        if (!m_discardText.isEmpty())
            box.button(QMessageBox::Discard)->setText(m_discardText);
        if (!m_cancelText.isEmpty())
            box.button(QMessageBox::Cancel)->setText(m_cancelText);
        break;
    }
    // exec returns the standard button that was pressed.
    switch (box.exec()) {
    case QMessageBox::Save: return Answer::Save;
    case QMessageBox::Discard: return Answer::Discard;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    // Any other result maps to No for Yes/No, Cancel for Save/Discard/Cancel, and Ok for both Ok
    // and Ok/Cancel.
    default:
        // Closed by Escape or the title bar.
        switch (buttons) {
        case Buttons::YesNo: return Answer::No;
        case Buttons::SaveDiscardCancel: return Answer::Cancel;
        default: return Answer::Ok;
        }
    }
}

void WidgetPrompter::setSaveButtonTexts(const QString &save, const QString &discard, const QString &cancel)
{
    // Stored for every later Save/Discard/Cancel box; empty strings bring back Qt's captions.
    m_saveText = save;
    m_discardText = discard;
    m_cancelText = cancel;
}

namespace {

QString runFileDialog(QWidget *parent, const QString &title, const QString &initialPath, const QString &filter,
                      QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(mode);
    // Opening accepts only an existing file; saving accepts any name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(dialogFilter(filter));
    const QFileInfo initial(initialPath);
    // The dialog starts in the folder of the proposed path, which is made absolute first.
    dialog.setDirectory(initial.absolutePath());
    // A pattern such as "*.PRG" is not preselected, so the filter decides what is listed.
    if (!initial.fileName().contains(u'*'))
        dialog.selectFile(initial.fileName());
    // No question before an existing file is replaced.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // An empty string is the cancel signal that callers test for.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString WidgetPrompter::openFileName(QWidget *parent, const QString &title, const QString &initialPath,
                                     const QString &filter)
{
    return runFileDialog(parent, title, initialPath, filter, QFileDialog::AcceptOpen);
}

QString WidgetPrompter::saveFileName(QWidget *parent, const QString &title, const QString &initialPath,
                                     const QString &filter)
{
    return runFileDialog(parent, title, initialPath, filter, QFileDialog::AcceptSave);
}

bool Prompter::confirmReplace(QWidget *parent, const QString &title, const QString &question)
{
    // Only Yes replaces; No, and a box closed without a choice (mapped to No by message), give
    // false.
    return message(parent, title, question, Icon::Warning, Buttons::YesNo) == Answer::Yes;
}

void Prompter::showModal(QDialog &window)
{
    // Blocks until the window is closed; its result code is not used.
    window.exec();
}

void Prompter::openDocument(const QString &path)
{
    // The result of openWithDesktop is discarded, so a file that no program takes is not reported.
    openWithDesktop(QUrl::fromLocalFile(path));
}

bool WidgetPrompter::print(QWidget *parent, QPrinter &printer)
{
    QPrintDialog dialog(&printer, parent);
    // On acceptance the dialog has written the user's choices into `printer`.
    return dialog.exec() == QDialog::Accepted;
}

QStringList Prompter::openFileNames(QWidget *parent, const QString &title, const QString &initialPath,
                                   const QString &filter)
{
    // Wraps one single-file dialog; cancelling gives an empty list.
    const QString one = openFileName(parent, title, initialPath, filter);
    return one.isEmpty() ? QStringList() : QStringList{one};
}

QStringList WidgetPrompter::openFileNames(QWidget *parent, const QString &title, const QString &initialPath,
                                          const QString &filter)
{
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFiles lets the user pick several files, all of which must exist.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(dialogFilter(filter));
    // Only the folder of `initialPath` is used; no file is preselected here.
    dialog.setDirectory(QFileInfo(initialPath).absolutePath());
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // Cancelling returns an empty list.
    return dialog.selectedFiles();
}

} // namespace tablovane
