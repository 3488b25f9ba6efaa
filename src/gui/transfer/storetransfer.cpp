// One storing run of a received transfer (talleta_siirto): input.dat, the
// layout, the save dialog, the writer and, for the text report, the
// results window.
#include "storetransfer.h"

#include "app/appcontext.h"
#include "common/filedialogs.h"
#include "common/prompter.h"
#include "results/resultswindow.h"
#include "transfer/transferconversion.h"
#include "transfer/transferoutput.h"
#include "transfer/transferwriters.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace tablovane {

namespace {

const QString kTitle = QStringLiteral("Kolvex Tablovane");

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

FileKind outputKind(int storingType)
{
    switch (storingType) {
    case storingtype::Text: return filekind::transferText();
    case storingtype::Workbook: return filekind::transferWorkbook();
    case storingtype::Raw: return filekind::transferRaw();
    default: return filekind::transferTabSeparated();
    }
}

// input.dat: the received bytes, written anew for every run and read back
// for the conversion. False when it could not be written or read.
bool writeInputFile(const QString &path, const QByteArray &received, QByteArray *readBack)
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
    *readBack = in.readAll();
    return in.error() == QFileDevice::NoError;
}

} // namespace

bool storeTransfer(AppContext &context, Prompter &prompter, QWidget *parent, const QByteArray &received,
                   int storingType, QString &baseName)
{
    if (storingType < storingtype::Text || storingType > storingtype::TabSeparated)
        return false;
    const int language = context.languageOffset();
    const QString inputPath = context.workFile(QStringLiteral("input.dat"));
    BusyPointer busy;

    QByteArray transfer;
    const bool inputWritten = writeInputFile(inputPath, received, &transfer);
    TransferConversion conversion;
    if (storingType == storingtype::Raw) {
        // The raw copy is the caliper's data as received and needs neither
        // the layout nor input.dat.
        transfer = received;
    } else if (!inputWritten) {
        busy.restore();
        prompter.message(parent, kTitle, context.loadText(186), Prompter::Icon::Information);
        return false;
    } else {
        conversion = convertTransfer(transfer, layoutForStoringType(storingType), language,
                                     QLocale::system().dateFormat(QLocale::ShortFormat));
        if (!conversion.ok()) {
            busy.restore();
            prompter.message(parent, kTitle, conversion.message,
                             conversion.outcome == TransferConversion::Outcome::VersionMismatch
                                 ? Prompter::Icon::Critical
                                 : Prompter::Icon::Information);
            return false;
        }
    }

    busy.restore();
    const FileKind kind = outputKind(storingType);
    // Without a name from an earlier dialog the reception's date and time
    // are proposed: a bare ".TXT" would be a hidden file.
    const QString proposed =
        baseName.isEmpty() ? QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm")) : baseName;
    const QString path = chooseSaveFile(context, prompter, parent, QString(), kind, proposed);
    if (path.isEmpty())
        return false;
    baseName = QFileInfo(path).fileName().section(u'.', 0, 0);

    TransferOutputResult written;
    if (storingType == storingtype::Text) {
        ResultsWindow results(context, prompter, parent);
        results.setWindowTitle(context.loadText(198));
        results.setTransfer(transfer);
        {
            BusyPointer writing;
            results.setTable(conversion.table.cells);
            written = writeTextReport(conversion.table.cells, path, language);
        }
        // A report that could not be written is still shown, so that the
        // window's Save as can keep it elsewhere.
        if (!written.ok)
            prompter.message(parent, kTitle, written.message, Prompter::Icon::Critical);
        prompter.showModal(results);
    } else {
        {
            BusyPointer writing;
            if (storingType == storingtype::Workbook)
                written = MakeExcelFile(conversion.table, path, language);
            else if (storingType == storingtype::Raw)
                written = writeRawTransfer(transfer, path, language);
            else
                written = writeTabSeparated(conversion.table.cells, path, language);
        }
        if (!written.ok)
            prompter.message(parent, kTitle, written.message, Prompter::Icon::Critical);
        else if (storingType == storingtype::Workbook)
            prompter.openDocument(path); // as the calculations' workbooks are
    }
    // input.dat stays after a failed write: it still holds the transfer.
    if (written.ok)
        QFile::remove(inputPath);
    return written.ok;
}

} // namespace tablovane
