// The program's file dialogs: each kind of file starts in the folder last
// used for it, a name typed without an extension gets the kind's one, and
// replacing an existing file is asked about first.
#pragma once

#include <QString>
#include <QStringList>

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
    // For kinds written in one of several formats chosen by the extension
    // (map files, chart images): the extensions that name a format. A name
    // with any other extension gets `extension` added. Empty: any extension
    // the user typed is kept.
    QStringList formatExtensions = {};
};

namespace filekind {
FileKind program();
FileKind valueList();
FileKind rawTransfer();        // calculations read .RAW files
FileKind calculationWorkbook(); // the cubing and stock workbooks
FileKind resultsText();
// The outputs of a received transfer share one folder; the extension and
// the filter are those of the storing type's output kind.
FileKind transferOutput(int storingType);
// Map files (GeoJSON, GPX, KML) and chart images; `filter` is the dialog's
// translated filter, whose patterns name the formats offered.
FileKind mapData(const QString &filter);
FileKind chartImage(const QString &filter);
} // namespace filekind

// `path` with the kind's extension added when its name has none ("plot1"
// gives "plot1.prg"); a name typed with an extension, or an existing file
// the user picked, is kept as it is.
QString withDefaultExtension(const QString &path, const QString &extension);
// The same for a kind: with formatExtensions set, a name whose extension is
// not one of them gets the kind's extension added ("stand.txt" gives
// "stand.txt.geojson").
QString withDefaultExtension(const QString &path, const FileKind &kind);

// The folder a dialog of `kind` starts in: the last one used for the kind
// when it still exists, else the program's writable folder.
QString startFolder(AppContext &context, const FileKind &kind);

// An empty result means the user cancelled. `proposedName` is the name the
// save dialog proposes, without extension; empty proposes the kind's pattern.
// An absolute path in `proposedName` is the document's own file: the dialog
// starts there, and choosing that same file again asks nothing.
// When the file to be written (its extension added) exists, the save asks
// whether to replace it: No goes back to the dialog with that name, to pick
// another one; cancelling the dialog then cancels the save.
QString chooseOpenFile(AppContext &context, Prompter &prompter, QWidget *parent, const QString &title,
                       const FileKind &kind);
QString chooseSaveFile(AppContext &context, Prompter &prompter, QWidget *parent, const QString &title,
                       const FileKind &kind, const QString &proposedName = QString());

} // namespace tablovane
