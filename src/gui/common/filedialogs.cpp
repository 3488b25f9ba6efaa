// File dialogs with remembered folders and default extensions.
#include "gui/common/filedialogs.h"

#include "core/app/appcontext.h"
#include "core/app/applicationtitle.h"
#include "core/i18n/stringids.h"
#include "core/transfer/transferoutput.h"
#include "gui/common/prompter.h"

#include <QDir>
#include <QFileInfo>

namespace tablovane {

namespace filekind {

FileKind program()
{
    // The fields follow FileKind's order: folder key, default extension, proposed pattern, dialog
    // filter; formatExtensions stays empty, so any extension the user types is kept.
    return {QStringLiteral("program"), QStringLiteral(".prg"), QStringLiteral("*.PRG"),
            QStringLiteral("Calliper programs|*.prg")};
}

FileKind valueList()
{
    return {QStringLiteral("valuelist"), QStringLiteral(".lst"), QStringLiteral("*.LST"),
            QStringLiteral("Value lists|*.lst")};
}

FileKind rawTransfer()
{
    // The default extension is upper case while the filter's pattern is lower case.
    return {QStringLiteral("transfer"), QStringLiteral(".RAW"), QStringLiteral("*.RAW"),
            QStringLiteral("Calliper data|*.raw")};
}

FileKind calculationWorkbook()
{
    return {QStringLiteral("workbook"), QStringLiteral(".xlsx"), QStringLiteral("*.xlsx"),
            QStringLiteral("Excel Files|*.xlsx")};
}

FileKind resultsText()
{
    // Shares the "transfer" folder key with rawTransfer and transferOutput, so the dialogs of all
    // three start in one remembered folder.
    return {QStringLiteral("transfer"), QStringLiteral(".TXT"), QStringLiteral("*.TXT"),
            QStringLiteral("Text Files|*.txt")};
}

FileKind transferOutput(int storingType)
{
    const OutputKind &kind = outputKind(storingType);
    const QString extension = QLatin1String(kind.extension);
    // The pattern is "*" before the output kind's extension, so an extension ".X" is proposed as
    // "*.X".
    return {QStringLiteral("transfer"), extension, u'*' + extension, QLatin1String(kind.filter)};
}

namespace {

// ".png", ".svg" from "PNG image|*.png|SVG image|*.svg".
QStringList filterExtensions(const QString &filter)
{
    QStringList extensions;
    // The parts alternate description and patterns, so the odd indices hold the patterns; a group
    // such as "*.jpg;*.jpeg" is split on ';', and each "*." pattern is kept with its dot,
    // lower-cased.
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 1; i < parts.size(); i += 2)
        for (const QString &pattern : parts[i].split(u';'))
            if (pattern.startsWith(QLatin1String("*.")))
                extensions.append(pattern.mid(1).toLower());
    return extensions;
}

FileKind kindOfFormats(const QString &folderKey, const QString &filter, QStringList extensions)
{
    // With no extension in the filter, the default extension is empty and the pattern is just "*".
    const QString first = extensions.isEmpty() ? QString() : extensions.constFirst();
    return {folderKey, first, u'*' + first, filter, std::move(extensions)};
}

} // namespace

FileKind mapData(const QString &filter)
{
    // ".json" is read as GeoJSON too.
    QStringList extensions = filterExtensions(filter);
    // ".json" goes after the filter's own extensions, so it is accepted as a format but is the
    // default only when the filter names no extension at all.
    extensions.append(QStringLiteral(".json"));
    return kindOfFormats(QStringLiteral("map"), filter, extensions);
}

FileKind chartImage(const QString &filter)
{
    return kindOfFormats(QStringLiteral("chart"), filter, filterExtensions(filter));
}

} // namespace filekind

// Traces with ".prg": "plot1" gives "plot1.prg", "plot1." gives "plot1.prg", "plot1.txt" is kept,
// and ".cfg" gives ".cfg.prg" because a leading dot alone is not an extension.
QString withDefaultExtension(const QString &path, const QString &extension)
{
    // An existing file (or device) the user picked is taken as it is.
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const QString name = QFileInfo(path).fileName();
    // "plot1." asks for no extension of its own either.
    if (name.endsWith(u'.'))
        return path.chopped(1) + extension;
    if (name.lastIndexOf(u'.') > 0)
        return path;
    return path + extension;
}

QString withDefaultExtension(const QString &path, const FileKind &kind)
{
    // Without format extensions, the plain rules apply, including the check that keeps an existing
    // file untouched; with them, no existence check is made.
    if (kind.formatExtensions.isEmpty() || path.isEmpty())
        return withDefaultExtension(path, kind.extension);
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // The name's extension is lower-cased because the format list is, so "STAND.GPX" is kept when
    // ".gpx" is listed.
    if (dot > 0 && kind.formatExtensions.contains(name.mid(dot).toLower()))
        return path;
    if (name.endsWith(u'.'))
        return path.chopped(1) + kind.extension;
    // Any other name gets the default, even one that already has another extension, and the
    // original extension stays in front of the new one.
    return path + kind.extension;
}

QString startFolder(AppContext &context, const FileKind &kind)
{
    const QString last = context.desktopState().lastFolder(kind.folderKey);
    // A remembered folder is used only while it is still a directory; a deleted or renamed one
    // falls back to the writable folder.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return context.writableDirectory();
}

namespace {

void rememberFolder(AppContext &context, const FileKind &kind, const QString &path)
{
    // An empty path (a cancelled dialog) leaves the remembered folder as it was; otherwise the
    // chosen file's folder is stored under the kind's key.
    if (!path.isEmpty())
        context.desktopState().setLastFolder(kind.folderKey, QFileInfo(path).absolutePath());
}

} // namespace

QString chooseOpenFile(AppContext &context, Prompter &prompter, QWidget *parent, const QString &title,
                       const FileKind &kind)
{
    const QString path =
        prompter.openFileName(parent, title, QDir(startFolder(context, kind)).filePath(kind.pattern), kind.filter);
    rememberFolder(context, kind, path);
    return path;
}

QString chooseSaveFile(AppContext &context, Prompter &prompter, QWidget *parent, const QString &title,
                       const FileKind &kind, const QString &proposedName)
{
    // A whole path is the document's own file: proposed where it is, and
    // saved over without a question.
    const bool ownFile = QFileInfo(proposedName).isAbsolute();
    QString initial = ownFile ? proposedName
                              : QDir(startFolder(context, kind))
                                    .filePath(proposedName.isEmpty() ? kind.pattern : proposedName + kind.extension);
    // Repeats until the dialog is cancelled, the file is new, it is the document's own file, or
    // the user confirms the replacement.
    for (;;) {
        const QString path =
            withDefaultExtension(prompter.saveFileName(parent, title, initial, kind.filter), kind);
        rememberFolder(context, kind, path);
        // QFileInfo equality compares the files, not the strings, so the own file picked again
        // under another spelling of its path still returns without a question.
        if (path.isEmpty() || !QFileInfo::exists(path) || (ownFile && QFileInfo(path) == QFileInfo(proposedName)))
            return path;
        // The dialog itself does not ask: it cannot know the extension
        // added after it, so "plot1" would replace plot1.prg unasked.
        const QString question = context.loadText(Msg::FileAlreadyExists).arg(QFileInfo(path).fileName()) + u'\n'
                                 + context.loadText(Msg::ReplaceIt);
        // An empty title falls back to the application title for the question box.
        if (prompter.confirmReplace(parent, title.isEmpty() ? applicationTitle() : title, question))
            return path;
        // On No, the dialog reopens proposing the refused path, so the user can edit the name;
        // cancelling it then returns an empty path.
        initial = path;
    }
}

} // namespace tablovane
