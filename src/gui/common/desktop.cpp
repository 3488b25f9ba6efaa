// Documents and manuals handed to the desktop.
#include "gui/common/desktop.h"

#include "core/app/appcontext.h"
#include "core/app/applicationtitle.h"
#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"
#include "gui/common/prompter.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace tablovane {

// On Linux the desktop's opener starts even when no program is registered
// for the document's type and then fails where nobody sees it, so the
// registered program is asked for first.
bool openWithDesktop(const QUrl &url)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Without xdg-mime, or when the query does not finish cleanly within 3 seconds, the desktop
    // opener is used anyway.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (!xdgMime.isEmpty()) {
        QProcess query;
        query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"),
                              QMimeDatabase().mimeTypeForUrl(url).name()});
        // A query that succeeds but names no program means nothing is registered for the type, so
        // the call returns false and no opener is started.
        if (query.waitForFinished(3000) && query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0
            && query.readAllStandardOutput().trimmed().isEmpty())
            return false;
    }
#endif
    return QDesktopServices::openUrl(url);
}

QString manualPath(const AppContext &context, Manual manual)
{
    // The language's number is put into the manual's file name.
    const QString base = manual == Manual::Caliper
                             ? QStringLiteral("Tablovane User Manual Calipers and Data collectors ")
                             : QStringLiteral("Tablovane User Manual PC ");
    const QDir dir(context.programDirectory());
    const QString chosen = dir.filePath(base + QString::number(languageOffset(context.language())) + QStringLiteral(".pdf"));
    if (QFileInfo::exists(chosen))
        return chosen;
    // The English manual's path is the fallback, even when that file does not exist either.
    return dir.filePath(base + QString::number(languageOffset(Language::English)) + QStringLiteral(".pdf"));
}

void openManual(const AppContext &context, Prompter &prompter, QWidget *parent, Manual manual,
                const DocumentOpener &opener)
{
    const QString path = manualPath(context, manual);
    // When neither manual is present, the call does nothing and shows no message.
    if (!QFileInfo::exists(path))
        return;
    // If the opener fails, the message tells the user where the PDF is, so it can be opened by
    // hand.
    if (!opener(QUrl::fromLocalFile(path)))
        prompter.message(parent, applicationTitle(),
                         context.loadText(Msg::NoPdfViewer) + QStringLiteral("\n\n")
                             + context.loadText(Msg::ManualIsFile) + u'\n' + QDir::toNativeSeparators(path),
                         Prompter::Icon::Information);
}

} // namespace tablovane
