// One storing run of a received transfer (talleta_siirto): input.dat, the
// layout, the save dialog, the writer and, for the text report, the
// results window.
#include "gui/transfer/storetransfer.h"

#include "core/app/appcontext.h"
#include "core/app/applicationtitle.h"
#include "core/i18n/stringids.h"
#include "core/transfer/transferoutput.h"
#include "gui/common/filedialogs.h"
#include "gui/common/prompter.h"
#include "gui/results/resultswindow.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <memory>

namespace tablovane {

namespace {

// The busy pointer while the transfer is laid out and written; dialogs and
// messages get the normal arrow.
class BusyPointer
{
public:
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { restore(); }
    void restore()
    {
        if (m_busy)
            QApplication::restoreOverrideCursor();
        m_busy = false;
    }

private:
    bool m_busy = true;
};

// input.dat: the received bytes, written anew for every run and read back
// for the conversion. What is read back is compared piece by piece with
// what was received, so that the transfer is held once: `transfer` shares
// the received bytes unless the file gave back other bytes, which are then
// what the conversion reads. False when it could not be written or read.
bool writeInputFile(const QString &path, const QByteArray &received, QByteArray *transfer)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        return false;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(received) != received.size() || !out.flush())
        return false;
    out.close();
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    constexpr qsizetype kPiece = 1 << 16;
    QByteArray piece(kPiece, Qt::Uninitialized);
    qsizetype at = 0;
    for (;;) {
        const qint64 read = in.read(piece.data(), kPiece);
        if (read < 0)
            return false;
        if (read == 0)
            break;
        if (at + read > received.size()
            || QByteArrayView(piece.constData(), read) != QByteArrayView(received).sliced(at, read)) {
            // Not what was written: the conversion reads the file's bytes.
            if (!in.seek(0))
                return false;
            *transfer = in.readAll();
            return in.error() == QFileDevice::NoError;
        }
        at += read;
    }
    if (at != received.size()) {
        *transfer = received.first(at);
        return true;
    }
    *transfer = received;
    return in.error() == QFileDevice::NoError;
}

} // namespace

bool storeTransfer(AppContext &context, Prompter &prompter, QWidget *parent, const QByteArray &received,
                   int storingType, QString &baseName)
{
    if (storingType < 0 || storingType >= storingtype::Count)
        return false;
    const Language language = context.language();
    const QString inputPath = context.workFile(QStringLiteral("input.dat"));
    BusyPointer busy;

    // The raw copy is the caliper's data as received and needs neither the
    // layout nor input.dat.
    QByteArray transfer;
    const bool inputWritten = writeInputFile(inputPath, received, &transfer);
    if (storingType == storingtype::Raw) {
        transfer = received;
    } else if (!inputWritten) {
        busy.restore();
        prompter.message(parent, applicationTitle(), context.loadText(Msg::TransferFileError),
                         Prompter::Icon::Information);
        return false;
    }
    // The text report's rows are kept, for the results window; the other
    // forms are only checked here and laid out row by row as they are
    // written.
    Result<PreparedOutput> prepared =
        prepareOutput(transfer, storingType, language, QLocale::system().dateFormat(QLocale::ShortFormat),
                      storingType == storingtype::Text ? KeepTable::Yes : KeepTable::No);
    busy.restore();
    if (!prepared) {
        prompter.message(parent, applicationTitle(), prepared.failure().text(language),
                         prepared.failure().id() == Msg::VersionsIncompatible ? Prompter::Icon::Critical
                                                                            : Prompter::Icon::Information);
        return false;
    }

    const FileKind kind = filekind::transferOutput(storingType);
    // Without a name from an earlier dialog the reception's date and time
    // are proposed: a bare ".TXT" would be a hidden file.
    const QString proposed =
        baseName.isEmpty() ? QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm")) : baseName;
    const QString path = chooseSaveFile(context, prompter, parent, QString(), kind, proposed);
    if (path.isEmpty())
        return false;
    baseName = QFileInfo(path).fileName().section(u'.', 0, 0);

    // The text report is also shown in the results window, even when it
    // could not be written, so that the window's Save as can keep it
    // elsewhere.
    std::unique_ptr<ResultsWindow> results;
    Result<void> written;
    {
        BusyPointer writing;
        written = writeOutput(prepared.value(), path, language);
        if (storingType == storingtype::Text) {
            results = std::make_unique<ResultsWindow>(context, prompter, parent);
            results->setWindowTitle(context.loadText(Msg::Results));
            results->setTransfer(transfer);
            // The window takes over the rows the report was written from.
            results->setRows(std::move(prepared->report));
        }
    }
    if (!written)
        prompter.message(parent, applicationTitle(), written.failure().text(language), Prompter::Icon::Critical);
    else if (storingType == storingtype::Workbook)
        prompter.openDocument(path); // as the calculations' workbooks are
    if (results)
        prompter.showModal(*results);
    // input.dat stays after a failed write: it still holds the transfer.
    if (written)
        QFile::remove(inputPath);
    return bool(written);
}

} // namespace tablovane
