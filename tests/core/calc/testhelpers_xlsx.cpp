// Workbook read-back for tests.
#include "testhelpers_xlsx.h"

#include "core/calc/spreadsheetcell.h"

#include <QXmlStreamReader>

namespace tablovane::test {

// Reads the whole styles part in one forward pass; the local state records which of the fonts,
// borders or cellXfs sections the reader is inside, so a child element is only attributed to the
// list of its own section.
WorkbookReadBack::WorkbookReadBack(const QString &path)
{
    QString error;
    // On a failed load every list stays empty, so ok() is false, cellStyleCount() is 0 and style()
    // returns a default CellStyle.
    m_ok = m_package.load(path, &error);
    if (!m_ok)
        return;
    m_sharedStrings = m_package.sharedStrings();
    QXmlStreamReader reader(m_package.entry(m_package.stylesPath()));
    enum class In { None, Fonts, Borders, CellXfs } in = In::None;
    QString borderSide;
    while (!reader.atEnd()) {
        reader.readNext();
        const QStringView name = reader.name();
        // Only the end of one of the three tracked sections resets the state; end tags of their
        // children are ignored.
        if (reader.isEndElement()) {
            if (name == QLatin1String("fonts") || name == QLatin1String("borders") || name == QLatin1String("cellXfs"))
                in = In::None;
            continue;
        }
        if (!reader.isStartElement())
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        if (name == QLatin1String("numFmt")) {
            // numFmt elements are taken wherever they appear, keyed by id; a repeated id replaces
            // the earlier code.
            m_numFmts.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
        } else if (name == QLatin1String("fonts")) {
            in = In::Fonts;
        } else if (name == QLatin1String("borders")) {
            in = In::Borders;
        } else if (name == QLatin1String("cellXfs")) {
            in = In::CellXfs;
        } else if (in == In::Fonts && name == QLatin1String("font")) {
            // A font's position in this list is the fontId that xf records use.
            m_fonts.append(Font());
        } else if (in == In::Fonts && name == QLatin1String("i")) {
            // A "b" or "i" element without a val attribute gives an empty value, which is not "0",
            // so a bare element counts as set.
            m_fonts.last().italic = a.value(QLatin1String("val")) != QLatin1String("0");
        } else if (in == In::Fonts && name == QLatin1String("b")) {
            m_fonts.last().bold = a.value(QLatin1String("val")) != QLatin1String("0");
        } else if (in == In::Fonts && name == QLatin1String("sz")) {
            m_fonts.last().size = a.value(QLatin1String("val")).toDouble();
        } else if (in == In::Borders && name == QLatin1String("border")) {
            m_borders.append(Border());
        } else if (in == In::Borders
                   && (name == QLatin1String("left") || name == QLatin1String("right") || name == QLatin1String("top")
                       || name == QLatin1String("bottom"))) {
            const QString style = a.value(QLatin1String("style")).toString();
            // Assumes a border element came first in this section; each side element fills the
            // latest border.
            Border &b = m_borders.last();
            (name == QLatin1String("left") ? b.left : name == QLatin1String("right") ? b.right
                                                    : name == QLatin1String("top")   ? b.top
                                                                                     : b.bottom) = style;
        } else if (in == In::CellXfs && name == QLatin1String("xf")) {
            // Alignment starts empty and is filled only if an alignment child follows this xf.
            m_xfs.append({a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("fontId")).toInt(),
                          a.value(QLatin1String("borderId")).toInt(), QString()});
        } else if (in == In::CellXfs && name == QLatin1String("alignment")) {
            m_xfs.last().horizontal = a.value(QLatin1String("horizontal")).toString();
        }
    }
}

QByteArray WorkbookReadBack::sheetXml(int worksheet) const
{
    const auto sheets = m_package.worksheets();
    // An index at or past the worksheet count yields an empty array rather than failing.
    return worksheet < sheets.size() ? m_package.entry(sheets[worksheet].path) : QByteArray();
}

QHash<QString, WorksheetCell> WorkbookReadBack::cells(int worksheet) const
{
    QHash<QString, WorksheetCell> byAddress;
    // Keys are cell names such as "B3"; if two cells share an address the later one replaces the
    // earlier.
    for (const WorksheetCell &cell : readWorksheetCells(sheetXml(worksheet)))
        byAddress.insert(cellName(cell.column, cell.row), cell);
    return byAddress;
}

QString WorkbookReadBack::text(int worksheet, const QString &address) const
{
    // The sheet is parsed again on every call, so repeated lookups in a loop reread the whole
    // sheet.
    const auto all = cells(worksheet);
    const auto it = all.constFind(address);
    // An address with no stored cell reads as an empty string.
    return it == all.constEnd() ? QString() : cellText(*it, m_sharedStrings);
}

CellStyle WorkbookReadBack::style(int styleIndex) const
{
    CellStyle style;
    if (styleIndex < 0 || styleIndex >= m_xfs.size())
        return style;
    const Xf &xf = m_xfs[styleIndex];
    // Only id 0 is named here; any other id missing from the numFmt table gives an empty format
    // code.
    style.numberFormat = xf.numFmtId == 0 ? QStringLiteral("General") : m_numFmts.value(xf.numFmtId);
    style.horizontal = xf.horizontal;
    // A font or border index outside its list leaves the CellStyle defaults in place.
    if (xf.fontId < m_fonts.size()) {
        style.italic = m_fonts[xf.fontId].italic;
        style.bold = m_fonts[xf.fontId].bold;
        style.fontSize = m_fonts[xf.fontId].size;
    }
    if (xf.borderId < m_borders.size()) {
        const Border &b = m_borders[xf.borderId];
        style.left = b.left;
        style.right = b.right;
        style.top = b.top;
        style.bottom = b.bottom;
    }
    return style;
}

} // namespace tablovane::test
