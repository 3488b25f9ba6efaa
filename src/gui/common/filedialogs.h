// The program's file dialogs: each kind of file starts in the folder last
// used for it, and a name typed without an extension gets the kind's one.
#pragma once

#include <QString>

class QWidget;

namespace tablovane {

class AppContext;
class Prompter;

struct FileKind
{
    QString folderKey; // the remembered folder's name ("program", "transfer", ...)
    QString extension; // with its dot, as proposed names get it: ".prg", ".TXT"
    QString pattern;   // the proposed name when there is none: "*.PRG"
    QString filter;    // "Calliper programs|*.prg"
};

namespace filekind {
FileKind program();
FileKind valueList();
FileKind rawTransfer();        // calculations read .RAW files
FileKind calculationWorkbook(); // the cubing and stock workbooks
FileKind resultsText();
// The outputs of a received transfer share one folder.
FileKind transferText();
FileKind transferWorkbook();
FileKind transferRaw();
FileKind transferTabSeparated();
} // namespace filekind

// `path` with the kind's extension added when its name has none ("plot1"
// gives "plot1.prg"); a name typed with an extension, or an existing file
// the user picked, is kept as it is.
QString withDefaultExtension(const QString &path, const QString &extension);

// The folder a dialog of `kind` starts in: the last one used for the kind
// when it still exists, else the program's writable folder.
QString startFolder(AppContext &context, const FileKind &kind);

// An empty result means the user cancelled. `proposedName` is the name the
// save dialog proposes, without extension; empty proposes the kind's pattern.
QString chooseOpenFile(AppContext &context, Prompter &prompter, QWidget *parent, const QString &title,
                       const FileKind &kind);
QString chooseSaveFile(AppContext &context, Prompter &prompter, QWidget *parent, const QString &title,
                       const FileKind &kind, const QString &proposedName = QString());

} // namespace tablovane
