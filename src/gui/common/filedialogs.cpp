// File dialogs with remembered folders and default extensions.
#include "filedialogs.h"

#include "app/appcontext.h"
#include "prompter.h"

#include <QDir>
#include <QFileInfo>

namespace tablovane {

namespace filekind {

FileKind program()
{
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
    return {QStringLiteral("transfer"), QStringLiteral(".TXT"), QStringLiteral("*.TXT"),
            QStringLiteral("Text Files|*.txt")};
}

FileKind transferText()
{
    return {QStringLiteral("transfer"), QStringLiteral(".TXT"), QStringLiteral("*.TXT"),
            QStringLiteral("Text Files|*.txt")};
}

FileKind transferWorkbook()
{
    return {QStringLiteral("transfer"), QStringLiteral(".xlsx"), QStringLiteral("*.xlsx"),
            QStringLiteral("Excel Files|*.xlsx")};
}

FileKind transferRaw()
{
    return {QStringLiteral("transfer"), QStringLiteral(".RAW"), QStringLiteral("*.RAW"),
            QStringLiteral("Raw data|*.raw")};
}

FileKind transferTabSeparated()
{
    return {QStringLiteral("transfer"), QStringLiteral(".CSV"), QStringLiteral("*.CSV"),
            QStringLiteral("Text Files (tab-delimiter)|*.CSV")};
}

} // namespace filekind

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

QString startFolder(AppContext &context, const FileKind &kind)
{
    const QString last = context.desktopState().lastFolder(kind.folderKey);
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return context.writableDirectory();
}

namespace {

void rememberFolder(AppContext &context, const FileKind &kind, const QString &path)
{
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
    const QString proposed = proposedName.isEmpty() ? kind.pattern : proposedName + kind.extension;
    const QString path = withDefaultExtension(
        prompter.saveFileName(parent, title, QDir(startFolder(context, kind)).filePath(proposed), kind.filter),
        kind.extension);
    rememberFolder(context, kind, path);
    return path;
}

} // namespace tablovane
