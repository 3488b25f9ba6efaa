// Reading a produced workbook back in tests: cells by address, the styles
// they use and the raw parts.
#pragma once

#include "core/calc/workbookpackage.h"

#include <QHash>
#include <QString>

namespace tablovane::test {

struct CellStyle
{
    QString numberFormat;       // format code ("General" for id 0)
    QString left, right, top, bottom; // border styles ("" for none)
    QString horizontal;         // alignment ("" for general)
    bool italic = false;
    bool bold = false;
    double fontSize = 0;
    bool boxed() const
    {
        return left == QLatin1String("thin") && right == QLatin1String("thin") && top == QLatin1String("thin")
               && bottom == QLatin1String("thin");
    }
};

class WorkbookReadBack
{
public:
    explicit WorkbookReadBack(const QString &path);

    bool ok() const { return m_ok; }
    const WorkbookPackage &package() const { return m_package; }
    // Worksheet by its position among the worksheets (0-based).
    QByteArray sheetXml(int worksheet) const;
    QHash<QString, WorksheetCell> cells(int worksheet) const;
    // The shown text of a cell (shared or inline string, or stored number).
    QString text(int worksheet, const QString &address) const;
    CellStyle style(int styleIndex) const;
    int cellStyleCount() const { return int(m_xfs.size()); }

private:
    struct Xf
    {
        int numFmtId = 0, fontId = 0, borderId = 0;
        QString horizontal;
    };
    struct Font
    {
        bool italic = false, bold = false;
        double size = 0;
    };
    struct Border
    {
        QString left, right, top, bottom;
    };
    bool m_ok = false;
    WorkbookPackage m_package;
    QStringList m_sharedStrings;
    QHash<int, QString> m_numFmts;
    QList<Xf> m_xfs;
    QList<Font> m_fonts;
    QList<Border> m_borders;
};

} // namespace tablovane::test
