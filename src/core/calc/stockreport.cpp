// Filling the stock report template.
#include "core/calc/stockreport.h"

#include "core/calc/calculationdata.h"
#include "core/calc/spreadsheetcell.h"
#include "core/calc/stock.h"
#include "core/calc/strictnumber.h"
#include "core/calc/workbookpackage.h"
#include "core/calc/xmlcopy.h"
#include "core/common/atomicfile.h"
#include "core/common/cellvalue.h"
#include "core/common/fields.h"
#include "core/i18n/stringids.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QXmlStreamWriter>
#include <optional>

namespace tablovane {

namespace {

// Worksheets 1 to 15 of the template take headers 1 to 15.
constexpr int kReportSheets = 15;
// Placeholders are looked for only in A1:AI60 (60 rows, 35 columns).
constexpr int kPlaceholderRows = 60;
constexpr int kPlaceholderColumns = 35;
const QString kVolumeFormat = QStringLiteral("#0.000");

// A whole number within low..high inclusive, or nothing.
std::optional<int> numberIn(QStringView text, int low, int high)
{
    const auto value = wholeNumberOf(text);
    if (!value || *value < low || *value > high)
        return std::nullopt;
    return int(*value);
}

// "l,c" split at the first comma into two numbers in their ranges.
std::optional<std::pair<int, int>> numberPair(QStringView text, int lowFirst, int highFirst, int lowSecond,
                                              int highSecond)
{
    // "3,12" gives 3 and 12 when each lies in its range; no comma, or either part out of range,
    // gives nothing.
    const qsizetype comma = text.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    const auto first = numberIn(text.left(comma), lowFirst, highFirst);
    const auto second = numberIn(text.mid(comma + 1), lowSecond, highSecond);
    if (!first || !second)
        return std::nullopt;
    return std::make_pair(*first, *second);
}

// An empty text gives the default value, which fills the cell with nothing, rather than an empty
// Text.
PlaceholderValue textValue(const QString &text)
{
    if (text.isEmpty())
        return {};
    return {PlaceholderValue::Kind::Text, text};
}

} // namespace

// The letter after the first character picks the value and the numbers start at its third
// character: "#B3" header text 3, "#L2,4" text 4 of lot 2, "#D5,17" the trees of class 17 in lot
// 5, "#C7" the volume of lot 7. Numbers out of range give nothing, which the caller reports; a
// code shorter than 2 or an unknown letter gives an empty value.
std::optional<PlaceholderValue> placeholderValue(const QString &code, int header, const StockTotals &totals)
{
    using Kind = PlaceholderValue::Kind;
    if (code.size() < 2)
        return PlaceholderValue();
    const QStringView numbers = QStringView(code).mid(2);
    switch (code[1].unicode()) {
    case u'B': {
        const auto n = numberIn(numbers, 1, 20);
        if (!n)
            return std::nullopt;
        return textValue(totals.headerText(header, *n));
    }
    case u'L': {
        const auto lf = numberPair(numbers, 1, 30, 1, 5);
        if (!lf)
            return std::nullopt;
        return textValue(totals.lot(header, lf->first).lotText[size_t(lf->second - 1)]);
    }
    case u'D': {
        const auto lc = numberPair(numbers, 1, 30, 0, 99);
        if (!lc)
            return std::nullopt;
        const qint16 count = totals.lot(header, lc->first).treeCount[size_t(lc->second)];
        // A class without trees leaves the cell empty rather than 0.
        if (count == 0)
            return PlaceholderValue();
        return PlaceholderValue{Kind::Number, QString::number(count)};
    }
    case u'C': {
        const auto l = numberIn(numbers, 1, 30);
        if (!l)
            return std::nullopt;
        // The float volume is widened to double and printed with three decimals: 0.3f gives
        // "0.300".
        return PlaceholderValue{Kind::Volume, QString::number(double(totals.lot(header, *l).volume), 'f', 3)};
    }
    default:
        return PlaceholderValue();
    }
}

namespace {

// Cell styles of the volumes: each style a volume cell had in the template,
// copied with the number format "#0.000" added to the style sheet.
class VolumeStyles
{
public:
    // Records every cell style of cellXfs token by token, in order, so that index i in m_xfs is
    // style i, and finds the id of a number format "#0.000" if there is one.
    void load(const QByteArray &stylesXml)
    {
        m_present = !stylesXml.isEmpty();
        QXmlStreamReader reader(stylesXml);
        prepareCopyReader(reader);
        // Starting at 163 keeps a new format id at 164 or above, the ids left to custom number
        // formats.
        int maxId = 163;
        bool inCellXfs = false;
        int xfDepth = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            const QStringView local = localNameOf(reader.qualifiedName());
            if (reader.isStartElement()) {
                if (local == QLatin1String("numFmt")) {
                    const int id = reader.attributes().value(QLatin1String("numFmtId")).toInt();
                    maxId = std::max(maxId, id);
                    // When several formats have this code, the last one read is used.
                    if (reader.attributes().value(QLatin1String("formatCode")) == kVolumeFormat)
                        m_formatId = id;
                } else if (local == QLatin1String("numFmts")) {
                    m_hasNumFmts = true;
                } else if (local == QLatin1String("cellXfs")) {
                    inCellXfs = true;
                } else if (inCellXfs && (xfDepth > 0 || local == QLatin1String("xf"))) {
                    if (xfDepth == 0)
                        m_xfs.append(QList<XmlToken>());
                    ++xfDepth;
                    m_xfs.last().append(currentToken(reader));
                }
            } else if (reader.isEndElement()) {
                if (inCellXfs && xfDepth > 0) {
                    m_xfs.last().append(currentToken(reader));
                    --xfDepth;
                } else if (local == QLatin1String("cellXfs")) {
                    inCellXfs = false;
                }
            } else if (inCellXfs && xfDepth > 0) {
                m_xfs.last().append(currentToken(reader));
            }
        }
        // With malformed styles nothing is cloned: styleFor then returns each style unchanged.
        if (reader.hasError()) {
            m_present = false;
            m_xfs.clear();
        }
        // Example: with 170 as the highest numFmtId and no "#0.000" format, the new format gets
        // 171.
        if (m_formatId < 0) {
            m_formatId = maxId + 1;
            m_newFormat = true;
        }
    }

    // The style for a volume cell that had style `original`.
    int styleFor(int original)
    {
        if (!m_present || original < 0 || original >= m_xfs.size())
            return original;
        const XmlToken &start = m_xfs[original].constFirst();
        if (start.attributes.value(QLatin1String("numFmtId")).toInt() == m_formatId && !m_newFormat)
            return original;
        const auto it = m_clones.constFind(original);
        if (it != m_clones.constEnd())
            return *it;
        const int index = int(m_xfs.size() + m_cloneOrder.size());
        m_clones.insert(original, index);
        m_cloneOrder.append(original);
        return index;
    }

    // True only once a clone was requested; a new format is written only then.
    bool changed() const { return !m_cloneOrder.isEmpty(); }

    // Copies the style sheet, adds the new format (raising the numFmts count by 1) and appends the
    // clones at the end of cellXfs with its count raised to match, so clone indices equal those
    // styleFor returned.
    QByteArray rewrite(const QByteArray &stylesXml) const
    {
        QByteArray out;
        QXmlStreamReader reader(stylesXml);
        prepareCopyReader(reader);
        QXmlStreamWriter writer(&out);
        const bool addFormat = m_newFormat;
        int depth = 0;
        QString prefix;
        while (!reader.atEnd()) {
            reader.readNext();
            const QStringView local = localNameOf(reader.qualifiedName());
            if (reader.isStartElement()) {
                ++depth;
                XmlToken token = currentToken(reader);
                if (depth == 1)
                    prefix = prefixOf(token.name);
                if (addFormat && local == QLatin1String("numFmts")) {
                    const int count = token.attributes.value(QLatin1String("count")).toInt();
                    token.attributes = withAttribute(token.attributes, QStringLiteral("count"), QString::number(count + 1));
                } else if (local == QLatin1String("cellXfs")) {
                    token.attributes = withAttribute(token.attributes, QStringLiteral("count"),
                                                     QString::number(m_xfs.size() + m_cloneOrder.size()));
                }
                writeToken(writer, token);
                // When the style sheet has no numFmts, one holding the new format is written as
                // the first child of the root element.
                if (depth == 1 && addFormat && !m_hasNumFmts) {
                    writer.writeStartElement(prefix + QStringLiteral("numFmts"));
                    writer.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
                    writeFormat(writer, prefix);
                    writer.writeEndElement();
                }
                continue;
            }
            if (reader.isEndElement()) {
                --depth;
                // Written before the end tag is copied, so the new entries land inside numFmts and
                // cellXfs.
                if (addFormat && local == QLatin1String("numFmts"))
                    writeFormat(writer, prefix);
                else if (local == QLatin1String("cellXfs"))
                    writeClones(writer);
            }
            copyCurrentToken(reader, writer);
        }
        return out;
    }

private:
    void writeFormat(QXmlStreamWriter &writer, const QString &prefix) const
    {
        writer.writeStartElement(prefix + QStringLiteral("numFmt"));
        writer.writeAttribute(QStringLiteral("numFmtId"), QString::number(m_formatId));
        writer.writeAttribute(QStringLiteral("formatCode"), kVolumeFormat);
        writer.writeEndElement();
    }

    // Each clone copies its original xf with numFmtId set to the volume format and
    // applyNumberFormat to 1, in the order the clones were handed out.
    void writeClones(QXmlStreamWriter &writer) const
    {
        for (int original : m_cloneOrder) {
            QList<XmlToken> tokens = m_xfs[original];
            XmlToken &start = tokens.first();
            start.attributes = withAttribute(start.attributes, QStringLiteral("numFmtId"), QString::number(m_formatId));
            start.attributes = withAttribute(start.attributes, QStringLiteral("applyNumberFormat"), QStringLiteral("1"));
            for (const XmlToken &token : tokens)
                writeToken(writer, token);
        }
    }

    bool m_present = false;
    bool m_hasNumFmts = false;
    bool m_newFormat = false;
    int m_formatId = -1;
    // m_clones maps an original style to its clone index; m_cloneOrder lists originals in the
    // order their clones were made.
    QList<QList<XmlToken>> m_xfs; // the tokens of each cell style, start to end
    QHash<int, int> m_clones;
    QList<int> m_cloneOrder;
};

struct SheetChanges
{
    bool fill = false; // replace placeholders, gridlines off
    // Formula cells lose their stored results, which no longer match the
    // filled-in values; spreadsheet programs then compute them on opening.
    bool dropFormulaResults = false;
    // true selects the sheet's tab, false removes the selection, none leaves it.
    std::optional<bool> tabSelected;
    bool any() const { return fill || dropFormulaResults || tabSelected.has_value(); }
};

struct SheetFill
{
    // The header number that placeholders on this sheet read.
    int header = 0;
    const StockTotals *totals = nullptr;
    const QStringList *sharedStrings = nullptr;
    VolumeStyles *styles = nullptr;
};

struct CapturedCell
{
    // The whole <c> element, start to end, so that an untouched cell can be written back as it
    // was.
    QList<XmlToken> tokens;
    bool hasFormula = false;
    QString type;
    QString value;
    QString inlineText;
};

// Reads the rest of the <c> element whose start is the current token.
CapturedCell captureCell(QXmlStreamReader &reader)
{
    // depth counts from the <c> start, so the loop ends right after the cell's end token. element
    // is cleared at every end tag, so text after a nested element is not attributed to it; <v>
    // counts only as a direct child, and text inside rPh is left out of the inline text.
    CapturedCell cell;
    cell.tokens.append(currentToken(reader));
    cell.type = reader.attributes().value(QLatin1String("t")).toString();
    int depth = 1;
    QString element;
    bool inInline = false;
    int phonetic = 0;
    while (depth > 0 && !reader.atEnd()) {
        reader.readNext();
        cell.tokens.append(currentToken(reader));
        const QStringView local = localNameOf(reader.qualifiedName());
        if (reader.isStartElement()) {
            ++depth;
            element = local.toString();
            if (local == QLatin1String("f"))
                cell.hasFormula = true;
            else if (local == QLatin1String("is"))
                inInline = true;
            else if (local == QLatin1String("rPh"))
                ++phonetic;
        } else if (reader.isEndElement()) {
            --depth;
            if (local == QLatin1String("is"))
                inInline = false;
            else if (local == QLatin1String("rPh"))
                --phonetic;
            element.clear();
        } else if (reader.isCharacters()) {
            if (element == QLatin1String("v") && depth == 2)
                cell.value += reader.text();
            else if (inInline && phonetic == 0 && element == QLatin1String("t"))
                cell.inlineText += reader.text();
        }
    }
    return cell;
}

// The text of a cell that can hold a placeholder; formulas never do.
std::optional<QString> placeholderText(const CapturedCell &cell, const QStringList &sharedStrings)
{
    // Only shared strings, inline strings and "str" cells can hold a placeholder, and the text
    // must start with "#" itself, without leading spaces. A shared string index outside the table
    // means no placeholder.
    if (cell.hasFormula)
        return std::nullopt;
    QString text;
    if (cell.type == QLatin1String("s")) {
        bool ok = false;
        const int index = cell.value.trimmed().toInt(&ok);
        if (!ok || index < 0 || index >= sharedStrings.size())
            return std::nullopt;
        text = sharedStrings[index];
    } else if (cell.type == QLatin1String("inlineStr")) {
        text = cell.inlineText;
    } else if (cell.type == QLatin1String("str")) {
        text = cell.value;
    } else {
        return std::nullopt;
    }
    if (isBlank(text.trimmed()) || !text.startsWith(u'#'))
        return std::nullopt;
    return text;
}

// The cell keeps its attributes except its type. Volumes get the volume style, numbers a <v>, text
// that reads as a number is stored as one ("12.50" becomes "12.5") and other text goes inline with
// its spaces kept. An empty value leaves the cell with attributes only.
void writeFilledCell(QXmlStreamWriter &writer, const XmlToken &start, const PlaceholderValue &value,
                     VolumeStyles &styles)
{
    using Kind = PlaceholderValue::Kind;
    const QString prefix = prefixOf(start.name);
    QXmlStreamAttributes attributes = withoutAttribute(start.attributes, QStringLiteral("t"));
    QString number;
    if (value.kind == Kind::Volume) {
        number = value.text;
        const int style = attributes.value(QLatin1String("s")).toInt();
        const int volumeStyle = styles.styleFor(style);
        if (volumeStyle != style)
            attributes = withAttribute(attributes, QStringLiteral("s"), QString::number(volumeStyle));
    } else if (value.kind == Kind::Number) {
        number = value.text;
    } else if (value.kind == Kind::Text) {
        // Written as if typed in: a text that reads as a number becomes one.
        if (const auto typed = typedNumber(value.text))
            number = QString::number(*typed, 'g', QLocale::FloatingPointShortest);
    }
    if (value.kind == Kind::Text && number.isEmpty())
        attributes.append(QStringLiteral("t"), QStringLiteral("inlineStr"));
    writer.writeStartElement(start.name);
    for (const QXmlStreamAttribute &attribute : attributes)
        writer.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
    if (!number.isEmpty()) {
        writer.writeTextElement(prefix + QStringLiteral("v"), number);
    } else if (value.kind == Kind::Text) {
        writer.writeStartElement(prefix + QStringLiteral("is"));
        writer.writeStartElement(prefix + QStringLiteral("t"));
        writer.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        writer.writeCharacters(workbookCellText(value.text));
        writer.writeEndElement();
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

// A formula cell without its stored result (the <v> element and the
// result's type).
void writeWithoutResult(QXmlStreamWriter &writer, const CapturedCell &cell)
{
    // Everything inside <v> is skipped by counting nested starts and ends; the <f> element and all
    // else is copied.
    int skipDepth = 0;
    for (qsizetype i = 0; i < cell.tokens.size(); ++i) {
        XmlToken token = cell.tokens[i];
        if (skipDepth > 0) {
            if (token.type == QXmlStreamReader::StartElement)
                ++skipDepth;
            else if (token.type == QXmlStreamReader::EndElement)
                --skipDepth;
            continue;
        }
        if (i == 0) {
            token.attributes = withoutAttribute(token.attributes, QStringLiteral("t"));
        } else if (token.type == QXmlStreamReader::StartElement && localNameOf(token.name) == QLatin1String("v")) {
            skipDepth = 1;
            continue;
        }
        writeToken(writer, token);
    }
}

XmlToken changedSheetView(XmlToken token, const SheetChanges &changes)
{
    // Filling always hides the gridlines of each sheet view.
    if (changes.fill)
        token.attributes = withAttribute(token.attributes, QStringLiteral("showGridLines"), QStringLiteral("0"));
    if (changes.tabSelected.has_value()) {
        token.attributes = *changes.tabSelected
                               ? withAttribute(token.attributes, QStringLiteral("tabSelected"), QStringLiteral("1"))
                               : withoutAttribute(token.attributes, QStringLiteral("tabSelected"));
    }
    return token;
}

struct SheetFailure
{
    QString code;
    QString cell;
};

// Rewrites one worksheet part; on an invalid placeholder `failure` tells
// which, on malformed XML `xmlError` tells why.
QByteArray rewriteSheet(const QByteArray &xml, const SheetChanges &changes, const SheetFill &fill,
                        std::optional<SheetFailure> &failure, QString &xmlError)
{
    // Streams the sheet through, tracking element depth and the current row and column, and
    // rewrites only sheet views and cells.
    QByteArray out;
    QXmlStreamReader reader(xml);
    prepareCopyReader(reader);
    QXmlStreamWriter writer(&out);
    int depth = 0;
    QString prefix;
    bool sawSheetViews = false;
    int row = 0;
    int column = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.hasError())
            break;
        if (!reader.isStartElement()) {
            if (reader.isEndElement())
                --depth;
            copyCurrentToken(reader, writer);
            continue;
        }
        ++depth;
        const QStringView local = localNameOf(reader.qualifiedName());
        if (depth == 1)
            prefix = prefixOf(reader.qualifiedName());
        if (depth == 2) {
            if (local == QLatin1String("sheetViews")) {
                sawSheetViews = true;
            } else if (!sawSheetViews && local != QLatin1String("sheetPr") && local != QLatin1String("dimension")) {
                sawSheetViews = true;
                if (changes.fill || changes.tabSelected.value_or(false)) {
                    writer.writeStartElement(prefix + QStringLiteral("sheetViews"));
                    XmlToken view;
                    view.type = QXmlStreamReader::StartElement;
                    view.name = prefix + QStringLiteral("sheetView");
                    view.attributes.append(QStringLiteral("workbookViewId"), QStringLiteral("0"));
                    writeToken(writer, changedSheetView(view, changes));
                    writer.writeEndElement();
                    writer.writeEndElement();
                }
            }
        }
        // Only the start tag is rewritten; the view's children and end tag are copied as they
        // come.
        if (local == QLatin1String("sheetView")) {
            writeToken(writer, changedSheetView(currentToken(reader), changes));
            continue;
        }
        if (local == QLatin1String("row")) {
            bool ok = false;
            const int r = reader.attributes().value(QLatin1String("r")).toInt(&ok);
            // Without an "r" attribute a row follows the previous one, and its cells count from
            // column 1.
            row = ok ? r : row + 1;
            column = 0;
        }
        if (local != QLatin1String("c") || !(changes.fill || changes.dropFormulaResults)) {
            copyCurrentToken(reader, writer);
            continue;
        }

        int c = 0, r = 0;
        if (parseCellName(reader.attributes().value(QLatin1String("r")), &c, &r)) {
            column = c;
            row = r;
        } else {
            // A cell without a readable address is the one after the previous cell.
            ++column;
        }
        const CapturedCell cell = captureCell(reader);
        // captureCell consumed the cell's end tag, which the loop never sees.
        --depth; // the cell's end was consumed
        const auto text = changes.fill && row <= kPlaceholderRows && column <= kPlaceholderColumns
                              ? placeholderText(cell, *fill.sharedStrings)
                              : std::nullopt;
        // Cells that are not placeholders keep their content; formula cells lose their stored
        // result when asked.
        if (!text) {
            if (cell.hasFormula && changes.dropFormulaResults)
                writeWithoutResult(writer, cell);
            else
                for (const XmlToken &token : cell.tokens)
                    writeToken(writer, token);
            continue;
        }
        const auto value = placeholderValue(*text, fill.header, *fill.totals);
        // Example: "#D3,120" in B7 stops the rewrite with that code and cell, since classes end at
        // 99.
        if (!value) {
            failure = SheetFailure{*text, cellName(column, row)};
            return {};
        }
        writeFilledCell(writer, cell.tokens.constFirst(), *value, *fill.styles);
    }
    // The loop stops at the first XML error; the sheet is then not replaced.
    if (reader.hasError()) {
        xmlError = reader.errorString();
        return {};
    }
    return out;
}

// The activeTab of the first workbookView, 0 when there is none or it has no such attribute.
int activeTabOf(const QByteArray &workbookXml)
{
    QXmlStreamReader reader(workbookXml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("workbookView"))
            return reader.attributes().value(QLatin1String("activeTab")).toInt();
    }
    return 0;
}

// The workbook part with the sheets in `hide` hidden, the active sheet
// moved to `newActive` (when it is not -1) and the formulas recalculated
// when the report is opened, since the values they use have changed.
QByteArray rewriteWorkbook(const QByteArray &xml, const QSet<int> &hide, int newActive)
{
    // Elements the schema places after calcPr: when one is met before any calcPr, calcPr is
    // inserted in front of it.
    static const QSet<QString> afterCalcPr = {
        QStringLiteral("oleSize"),        QStringLiteral("customWorkbookViews"), QStringLiteral("pivotCaches"),
        QStringLiteral("smartTagPr"),     QStringLiteral("smartTagTypes"),       QStringLiteral("webPublishing"),
        QStringLiteral("fileRecoveryPr"), QStringLiteral("webPublishObjects"),   QStringLiteral("extLst")};
    QByteArray out;
    QXmlStreamReader reader(xml);
    prepareCopyReader(reader);
    QXmlStreamWriter writer(&out);
    int depth = 0;
    int sheetIndex = 0;
    bool sawCalcPr = false;
    bool sawBookViews = false;
    QString prefix;
    const auto writeCalcPr = [&] {
        writer.writeStartElement(prefix + QStringLiteral("calcPr"));
        writer.writeAttribute(QStringLiteral("fullCalcOnLoad"), QStringLiteral("1"));
        writer.writeEndElement();
        sawCalcPr = true;
    };
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement()) {
            // The root ends without a calcPr, so one is added as its last child.
            if (depth == 1 && !sawCalcPr)
                writeCalcPr();
            --depth;
            copyCurrentToken(reader, writer);
            continue;
        }
        if (!reader.isStartElement()) {
            copyCurrentToken(reader, writer);
            continue;
        }
        ++depth;
        XmlToken token = currentToken(reader);
        const QString local = localNameOf(token.name).toString();
        if (depth == 1)
            prefix = prefixOf(token.name);
        if (depth == 2) {
            if (local == QLatin1String("bookViews"))
                sawBookViews = true;
            // Without bookViews tab 0 is active already, so one is inserted before sheets only for
            // a later tab.
            if (local == QLatin1String("sheets") && !sawBookViews && newActive > 0) {
                writer.writeStartElement(prefix + QStringLiteral("bookViews"));
                writer.writeStartElement(prefix + QStringLiteral("workbookView"));
                writer.writeAttribute(QStringLiteral("activeTab"), QString::number(newActive));
                writer.writeEndElement();
                writer.writeEndElement();
            }
            if (!sawCalcPr && afterCalcPr.contains(local))
                writeCalcPr();
        }
        if (local == QLatin1String("sheet")) {
            // Sheets are counted in document order; a veryHidden sheet stays veryHidden.
            if (hide.contains(sheetIndex)
                && token.attributes.value(QLatin1String("state")) != QLatin1String("veryHidden"))
                token.attributes = withAttribute(token.attributes, QStringLiteral("state"), QStringLiteral("hidden"));
            ++sheetIndex;
        } else if (local == QLatin1String("workbookView") && newActive >= 0) {
            token.attributes = withAttribute(token.attributes, QStringLiteral("activeTab"), QString::number(newActive));
            // firstSheet is lowered when it lies past the new active tab.
            if (token.attributes.value(QLatin1String("firstSheet")).toInt() > newActive)
                token.attributes =
                    withAttribute(token.attributes, QStringLiteral("firstSheet"), QString::number(newActive));
        } else if (local == QLatin1String("calcPr")) {
            token.attributes = withAttribute(token.attributes, QStringLiteral("fullCalcOnLoad"), QStringLiteral("1"));
            sawCalcPr = true;
        }
        writeToken(writer, token);
    }
    return out;
}

} // namespace

// Loads the template, chooses which report worksheets to hide and which sheet becomes active,
// rewrites each worksheet that needs a change, then the workbook part and the styles, and saves
// the package atomically. The first invalid placeholder or malformed sheet stops it and nothing is
// written.
Result<void> WriteStockReport(const CalculationData &data, const StockTotals &totals, const QString &templatePath,
                              const QString &outputPath)
{
    const auto fail = [](StringId id, const QStringList &args = {}) { return Failure(id, args); };
    WorkbookPackage package;
    QString error;
    if (!package.load(templatePath, &error))
        return fail(Msg::ReportTemplateUnreadable, {templatePath, error});
    const QList<WorkbookPackage::Sheet> &sheets = package.sheets();
    // Chart sheets and other non-worksheets are left out, so worksheet g may sit at a later index
    // in sheets.
    QList<int> worksheetIndex; // worksheet g (1-based) is sheets[worksheetIndex[g - 1]]
    for (int i = 0; i < sheets.size(); ++i)
        if (sheets[i].isWorksheet)
            worksheetIndex.append(i);
    if (worksheetIndex.size() < kReportSheets)
        return fail(Msg::ReportTemplateTooFewSheets, {templatePath});

    QSet<int> hide;
    // Worksheet g is hidden when field 1 of header g is empty.
    for (int g = 1; g <= kReportSheets; ++g)
        if (data.header(g).value(1).isEmpty())
            hide.insert(worksheetIndex[g - 1]);
    // The first sheet, of any kind, that is visible in the template and not about to be hidden.
    int firstVisible = -1;
    for (int i = 0; i < sheets.size() && firstVisible < 0; ++i)
        if (sheets[i].isVisible() && !hide.contains(i))
            firstVisible = i;
    if (firstVisible < 0)
        return fail(Msg::AllSheetsHidden);
    const QByteArray workbookXml = package.entry(package.workbookPath());
    const int oldActive = activeTabOf(workbookXml);
    // The active sheet stays when it is in range, visible and not being hidden; then newActive is
    // -1 and the workbook keeps its view. Example: active tab 2 with an empty header moves to
    // firstVisible.
    const bool activeStays =
        oldActive >= 0 && oldActive < sheets.size() && sheets[oldActive].isVisible() && !hide.contains(oldActive);
    const int newActive = activeStays ? -1 : firstVisible;

    const QStringList sharedStrings = package.sharedStrings();
    VolumeStyles styles;
    if (!package.stylesPath().isEmpty())
        styles.load(package.entry(package.stylesPath()));

    for (int i = 0; i < sheets.size(); ++i) {
        // Worksheets after the fifteenth get g above 15 and are never filled.
        const int g = int(worksheetIndex.indexOf(i)) + 1; // 0 when not a report worksheet
        const bool reportSheet = g >= 1 && g <= kReportSheets;
        if (!sheets[i].isWorksheet)
            continue;
        const QByteArray xml = package.entry(sheets[i].path);
        SheetChanges changes;
        changes.fill = reportSheet && !hide.contains(i);
        // A byte search; it also finds prefixed formula elements such as "x:f".
        changes.dropFormulaResults = xml.contains("<f") || xml.contains(":f");
        // A sheet whose tab is being deselected is rewritten only when its XML holds tabSelected
        // at all.
        if (newActive >= 0 && i == newActive)
            changes.tabSelected = true;
        else if (((newActive >= 0 && i == oldActive) || hide.contains(i)) && xml.contains("tabSelected"))
            changes.tabSelected = false;
        // Sheets with nothing to change keep their bytes exactly.
        if (!changes.any())
            continue;
        const SheetFill fill{g, &totals, &sharedStrings, &styles};
        std::optional<SheetFailure> failure;
        QString xmlError;
        const QByteArray rewritten = rewriteSheet(xml, changes, fill, failure, xmlError);
        // The failure names the placeholder, its cell and the worksheet number g.
        if (failure)
            return fail(Msg::PlaceholderInvalid, {failure->code, failure->cell, QString::number(g)});
        if (!xmlError.isEmpty())
            return fail(Msg::ReportTemplateUnreadable,
                        {templatePath, QStringLiteral("%1: %2").arg(sheets[i].path, xmlError)});
        package.setEntry(sheets[i].path, rewritten);
    }
    package.setEntry(package.workbookPath(), rewriteWorkbook(workbookXml, hide, newActive));
    // The style sheet is rewritten only when some volume cell needed a cloned style.
    if (styles.changed())
        package.setEntry(package.stylesPath(), styles.rewrite(package.entry(package.stylesPath())));

    // An empty result means the package could not be assembled; error then says why.
    const QByteArray bytes = package.toBytes(&error);
    if (bytes.isEmpty())
        return fail(Msg::ReportNotWritten, {outputPath, error});
    const SaveOutcome saved = saveFileAtomically(outputPath, bytes);
    if (!saved)
        return fail(Msg::ReportNotWritten, {outputPath, saved.error});
    return {};
}

} // namespace tablovane
