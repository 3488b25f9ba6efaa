// Laying a transfer out as a table: the records one after another, each
// header, lot and tree placed by the rules of its layout.
#include "transferconversion.h"

#include "app/version.h"
#include "common/fields.h"
#include "i18n/stringtable.h"
#include "transfer/transferoutput.h"
#include "transfer/transferfile.h"

namespace tablovane {

TransferLayout layoutForStoringType(int storingType)
{
    return storingType == storingtype::Text ? TransferLayout::Report : TransferLayout::Flat;
}

QString transferVersion()
{
    return QStringLiteral("%1.%2").arg(kVersionMajor).arg(kVersionMinor);
}

namespace {

// The caliper keeps up to 20 header, 5 lot and 30 measure fields with up
// to 20 list entries; one more of each is tolerated, as the caliper's
// records have always been read.
constexpr int kMaxHeaderFields = 21;
constexpr int kMaxLotFields = 6;
constexpr int kMaxMeasureFields = 31;
constexpr int kMaxListEntries = 20;
// Attributes between the type and the value list of a definition.
constexpr int kHeaderAttributes = 8;
constexpr int kMeasureAttributes = 9;
constexpr int kDateTypeCode = 3;

class Converter
{
public:
    Converter(TransferLayout layout, int languageOffset, const QString &shortDateFormat)
        : m_report(layout == TransferLayout::Report), m_languageOffset(languageOffset),
          m_dateFormat(shortDateFormat)
    {
    }

    TransferConversion run(QByteArrayView transfer);

private:
    bool handle(TransferFile::Record record, const QString &line);
    bool version(const QString &line);
    bool definition(QList<TransferFieldDef> &list, int maxCount, int attributes, const QString &line);
    bool header(const QString &line);
    bool lot(const QString &line);
    bool tree(const QString &line);

    bool renderHeaderOrLot(const QList<TransferFieldDef> &defs, int position, const QString &value,
                           QString &out);
    bool renderMeasure(int position, const QString &value, QString &out) const;
    bool renderDate(const QString &value, QString &out);
    static bool listEntry(const TransferFieldDef &def, double number, QString &out);

    void writeNames(const QList<TransferFieldDef> &defs, int row, int column);
    void copyCells(int fromRow, int toRow, int count);
    void setCell(int column, int row, const QString &text) { m_table.cells.setCell(column, row, text); }

    const bool m_report;
    const int m_languageOffset;
    const QString m_dateFormat;

    TransferTable m_table;
    int m_rowCount = 0;
    int m_columnCount = 1;
    QString m_lastKey1 = QStringLiteral("X");
    QString m_lastKey2 = QStringLiteral("X");
    bool m_afterHeader = false;
    // Header and lot definitions read so far, as the layout counts them.
    int m_nT = 0;
    int m_nE = 0;

    QString m_caliperVersion; // set when the version check failed
    bool m_versionMismatch = false;
};

TransferConversion Converter::run(QByteArrayView transfer)
{
    TransferFile file(transfer, m_languageOffset);
    TransferFile::Record record;
    QString line;
    while (file.readLine(record, line)) {
        if (!handle(record, line)) {
            const StringTable &strings = StringTable::builtIn();
            TransferConversion failed;
            if (m_versionMismatch) {
                failed.outcome = TransferConversion::Outcome::VersionMismatch;
                failed.message = strings.text(m_languageOffset, 187) + u'\n' + QStringLiteral("Cal v.")
                                 + m_caliperVersion + u'\n' + QStringLiteral("Pc v.") + transferVersion();
            } else {
                failed.outcome = TransferConversion::Outcome::Malformed;
                failed.message = strings.text(m_languageOffset, 186);
            }
            return failed;
        }
    }
    // Only the rows and columns the layout counted reach the outputs; then
    // the title row goes on top.
    m_table.cells.resize(m_rowCount, m_columnCount);
    m_table.cells.insertRow(1);
    m_table.cells.setCell(1, 1, QString::fromUtf16(kTransferTitle));
    TransferConversion done;
    done.table = std::move(m_table);
    return done;
}

bool Converter::handle(TransferFile::Record record, const QString &line)
{
    switch (record) {
    case TransferFile::Record::Version:
        return version(line);
    case TransferFile::Record::HeaderField:
        if (!definition(m_table.headerFields, kMaxHeaderFields, kHeaderAttributes, line))
            return false;
        ++m_nT;
        return true;
    case TransferFile::Record::LotField:
        if (!definition(m_table.lotFields, kMaxLotFields, kHeaderAttributes, line))
            return false;
        ++m_nE;
        return true;
    case TransferFile::Record::MeasureField:
        return definition(m_table.measureFields, kMaxMeasureFields, kMeasureAttributes, line);
    case TransferFile::Record::Header:
        return header(line);
    case TransferFile::Record::Lot:
        return lot(line);
    case TransferFile::Record::Tree:
        return tree(line);
    case TransferFile::Record::Other:
        break;
    }
    return true;
}

// The caliper's version is the text between the last blank and the last
// dot of field 1 ("CAL 2.5.12" is 2.5); 2.1 is the same protocol as 2.5.
bool Converter::version(const QString &line)
{
    TransferFields fields(line);
    const QString text = fields.next();
    const qsizetype dot = text.lastIndexOf(u'.');
    const qsizetype blank = text.lastIndexOf(u' ');
    if (dot < 0 || blank > dot)
        return false;
    QString caliper = text.mid(blank + 1, dot - blank - 1);
    if (caliper == QLatin1String("2.1"))
        caliper = QStringLiteral("2.5");
    if (caliper != transferVersion()) {
        m_versionMismatch = true;
        m_caliperVersion = caliper;
        return false;
    }
    return true;
}

bool Converter::definition(QList<TransferFieldDef> &list, int maxCount, int attributes, const QString &line)
{
    if (list.size() >= maxCount)
        return false;
    TransferFields fields(line);
    TransferFieldDef def;
    def.name = trimSpaces(fields.next());
    def.typeText = fields.next();
    if (def.typeText == QLatin1String("1")) {
        for (int i = 0; i < attributes; ++i)
            fields.next();
        do {
            const QString entry = fields.next();
            if (isBlank(entry))
                continue;
            if (def.valueList.size() >= kMaxListEntries)
                return false;
            def.valueList.append(entry);
        } while (fields.more());
    }
    list.append(std::move(def));
    return true;
}

bool Converter::header(const QString &line)
{
    m_rowCount += m_report ? 2 : 1;
    int r = m_rowCount;
    m_afterHeader = true;
    TransferFields fields(line);
    const QString key = fields.next();
    if (m_report ? key != m_lastKey1 : m_rowCount == 1) {
        if (m_report)
            ++m_rowCount;
        else
            m_rowCount = 2;
        m_table.headerColumnStarts.append(m_columnCount);
        writeNames(m_table.headerFields, r, 1);
        r = m_rowCount;
    }
    int position = 0;
    do {
        const QString value = fields.next();
        if (++position > kMaxHeaderFields)
            return false;
        QString text;
        if (!renderHeaderOrLot(m_table.headerFields, position, value, text))
            return false;
        setCell(position, r, text);
    } while (fields.more());
    return true;
}

bool Converter::lot(const QString &line)
{
    int r = 0;
    if (m_report) {
        r = ++m_rowCount;
        m_rowCount += 2;
        r += 2;
    } else if (m_afterHeader) {
        // The first lot of a header shares the header's row.
        m_afterHeader = false;
        r = m_rowCount;
    } else {
        r = ++m_rowCount;
        copyCells(r - 1, r, m_nT);
    }
    const int firstColumn = m_report ? 1 : m_nT + 1;
    if (m_report || m_rowCount == 2) {
        m_table.lotColumnStarts.append(m_columnCount);
        writeNames(m_table.lotFields, r - 1, firstColumn);
    }
    TransferFields fields(line);
    fields.next();
    fields.next();
    int position = 0;
    do {
        const QString value = fields.next();
        if (++position > kMaxLotFields)
            return false;
        QString text;
        if (!renderHeaderOrLot(m_table.lotFields, position, value, text))
            return false;
        setCell(firstColumn + position - 1, r, text);
    } while (fields.more());
    return true;
}

bool Converter::tree(const QString &line)
{
    TransferFields fields(line);
    const QString key1 = fields.next();
    const QString key2 = fields.next();
    int r = 0;
    if (key1 != m_lastKey1 || key2 != m_lastKey2) {
        // A new group of trees.
        m_lastKey1 = key1;
        m_lastKey2 = key2;
        int c = 1;
        if (m_report) {
            m_rowCount += 3;
            r = m_rowCount;
        } else if (m_rowCount == 0) {
            // Trees without a header or lot before them: the header
            // definitions count as none from here on.
            m_rowCount = 2;
            r = 2;
            m_nT = 0;
        } else {
            r = m_rowCount;
            c = m_nT + m_nE + 1;
        }
        if (m_report || m_rowCount == 2)
            writeNames(m_table.measureFields, r - 1, c);
    } else if (m_report) {
        r = ++m_rowCount;
    } else {
        r = ++m_rowCount;
        copyCells(r - 1, r, m_nT + m_nE);
    }
    const int firstColumn = m_report ? 1 : m_nT + m_nE + 1;
    int position = 0;
    do {
        const QString value = fields.next();
        if (++position > kMaxMeasureFields)
            return false;
        QString text;
        if (!renderMeasure(position, value, text))
            return false;
        setCell(firstColumn + position - 1, r, text);
    } while (fields.more());
    return true;
}

bool Converter::renderHeaderOrLot(const QList<TransferFieldDef> &defs, int position, const QString &value,
                                  QString &out)
{
    if (position > defs.size()) {
        out = value;
        return true;
    }
    const TransferFieldDef &def = defs[position - 1];
    int code = 0;
    if (!transferTypeCode(def.typeText, &code))
        return false;
    if (code == kDateTypeCode)
        return renderDate(value, out);
    if (!def.hasValueList()) {
        out = value;
        return true;
    }
    const double number = readNumber(value);
    if (number > 0)
        return listEntry(def, number, out);
    out = QStringLiteral(" ");
    return true;
}

bool Converter::renderMeasure(int position, const QString &value, QString &out) const
{
    const double number = readNumber(value);
    if (position <= m_table.measureFields.size() && m_table.measureFields[position - 1].hasValueList()) {
        if (number > 0)
            return listEntry(m_table.measureFields[position - 1], number, out);
        out.clear();
        return true;
    }
    // Zero and non-numeric measurements give empty cells.
    if (number != 0)
        out = value;
    else
        out.clear();
    return true;
}

// YYYYMMDD; a month or day out of range carries over as calendar
// arithmetic does (month 13 is January of the next year).
bool Converter::renderDate(const QString &value, QString &out)
{
    if (value.size() != 8)
        return false;
    for (QChar ch : value)
        if (ch < u'0' || ch > u'9')
            return false;
    const int year = QStringView(value).left(4).toInt();
    const int month = QStringView(value).mid(4, 2).toInt();
    const int day = QStringView(value).right(2).toInt();
    const QDate first(year, 1, 1);
    if (!first.isValid())
        return false;
    const QDate date = first.addMonths(month - 1).addDays(day - 1);
    if (!date.isValid())
        return false;
    out = date.toString(m_dateFormat);
    m_table.dateTexts.insert(out, date);
    return true;
}

bool Converter::listEntry(const TransferFieldDef &def, double number, QString &out)
{
    const double nearest = roundHalfEven(number);
    if (nearest < 1 || nearest > kMaxListEntries)
        return false;
    const int index = static_cast<int>(nearest);
    out = index <= def.valueList.size() ? def.valueList[index - 1] : QString();
    return true;
}

// The column count grows by at most one per name, as the table has always
// counted it.
void Converter::writeNames(const QList<TransferFieldDef> &defs, int row, int column)
{
    for (const TransferFieldDef &def : defs) {
        setCell(column, row, def.name);
        ++column;
        if (m_columnCount < column)
            ++m_columnCount;
    }
}

void Converter::copyCells(int fromRow, int toRow, int count)
{
    for (int c = 1; c <= count; ++c)
        setCell(c, toRow, m_table.cells.cell(c, fromRow));
}

} // namespace

TransferConversion convertTransfer(QByteArrayView transfer, TransferLayout layout, int languageOffset,
                                   const QString &shortDateFormat)
{
    return Converter(layout, languageOffset, shortDateFormat).run(transfer);
}

} // namespace tablovane
