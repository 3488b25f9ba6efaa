// An Office Open XML workbook held in memory: its ZIP entries, the sheets
// listed by the workbook part and the shared strings. Used to read the
// stock class table, to fill the stock report template and, in tests, to
// read produced workbooks back.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <ctime>

namespace tablovane {

class WorkbookPackage
{
public:
    struct Sheet
    {
        QString name;
        QString relationId;
        QString path;     // entry name of the sheet part
        bool isWorksheet = false; // false for chart sheets and other kinds
        QString state;    // "", "visible", "hidden" or "veryHidden"
        bool isVisible() const { return state != QLatin1String("hidden") && state != QLatin1String("veryHidden"); }
    };

    // Reads the package; false (with the reason in `error`) when it is not
    // a ZIP file or has no workbook part.
    bool load(const QString &path, QString *error);
    bool loadBytes(const QByteArray &zipBytes, QString *error);

    QStringList entryNames() const;
    bool contains(const QString &name) const { return m_index.contains(name); }
    QByteArray entry(const QString &name) const;
    // Replaces the content of an entry (or adds it at the end).
    void setEntry(const QString &name, const QByteArray &data);
    // The package as ZIP bytes, entries in their original order and with
    // their original times; empty with `error` set on failure.
    QByteArray toBytes(QString *error) const;

    QString workbookPath() const { return m_workbookPath; }
    // Every sheet in workbook order.
    const QList<Sheet> &sheets() const { return m_sheets; }
    // The worksheets only, in workbook order.
    QList<Sheet> worksheets() const;
    // Part names of the workbook's related parts ("" when absent).
    QString sharedStringsPath() const { return m_sharedStringsPath; }
    QString stylesPath() const { return m_stylesPath; }
    // The texts of the shared string table, rich text runs joined.
    QStringList sharedStrings() const;

private:
    struct Entry
    {
        QString name;
        QByteArray data;
        std::time_t modified = 0;
    };
    bool readStructure(QString *error);

    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_index;
    QString m_workbookPath;
    QString m_sharedStringsPath;
    QString m_stylesPath;
    QList<Sheet> m_sheets;
};

// A cell of a worksheet part as stored.
struct WorksheetCell
{
    int column = 0;
    int row = 0;
    QString type;       // the t attribute: "", "n", "s", "str", "inlineStr", "b", "e", "d"
    QString value;      // the <v> text
    QString inlineText; // the text of an inline string
    QString formula;    // the <f> text; hasFormula tells a formula even when it is shared and empty
    bool hasFormula = false;
    int style = 0;      // the s attribute
};

// Every cell of a worksheet part, in document order; empty on malformed XML.
QList<WorksheetCell> readWorksheetCells(const QByteArray &sheetXml, QString *error = nullptr);

// The text a cell shows, near enough for reading tables: the string of a
// text cell, the stored number of a number cell, TRUE or FALSE, the error
// code. Number formats are not applied.
QString cellText(const WorksheetCell &cell, const QStringList &sharedStrings);

// The local part of a qualified XML name ("x:c" gives "c").
QStringView localNameOf(QStringView qualifiedName);

} // namespace tablovane
