// Laying a transfer out as a table: the records one after another, each
// header, lot and tree placed by the rules of its layout.
#include "core/transfer/transferconversion.h"

#include "core/app/version.h"
#include "core/common/fields.h"
#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"
#include "core/transfer/transferfile.h"
#include "core/transfer/transferoutput.h"

#include "core/codec/codepage.h"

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

// The two lines under the version message: the caliper's and this program's.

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

// A number at the start of a measure value, read quickly when it is a
// plain run of digits (the common case) and by readNumber otherwise.
// Nonzero-ness of up to 30 digits without an exponent cannot be lost to
// rounding, overflow or underflow.
bool leadingNumberIsZero(QStringView value)
{
    qsizetype i = 0;
    const qsizetype n = value.size();
    while (i < n && (value[i] == u' ' || value[i] == u'\t'))
        ++i;
    if (i < n && (value[i] == u'+' || value[i] == u'-'))
        ++i;
    int digits = 0;
    bool nonzero = false;
    bool point = false;
    for (; i < n; ++i) {
        const char16_t ch = value[i].unicode();
        if (ch >= u'0' && ch <= u'9') {
            ++digits;
            nonzero |= ch != u'0';
        } else if (ch == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    const bool exponent = i < n && (value[i] == u'e' || value[i] == u'E');
    if (digits > 30 || exponent)
        return readNumber(value) == 0;
    return !nonzero;
}

// The number at the start of a value, with a quick path for a plain whole
// number of a few digits.
double leadingNumber(QStringView value)
{
    if (!value.isEmpty() && value.size() <= 9) {
        int number = 0;
        qsizetype i = 0;
        for (; i < value.size(); ++i) {
            const char16_t ch = value[i].unicode();
            if (ch < u'0' || ch > u'9')
                break;
            number = number * 10 + (ch - u'0');
        }
        if (i == value.size())
            return number;
    }
    return readNumber(value);
}

// A row that is never written: what a row outside the table reads as.
const TransferRow kEmptyRow;

class Converter
{
public:
    Converter(TransferLayout layout, Language language, const QString &shortDateFormat, TransferRowSink &sink)
        : m_report(layout == TransferLayout::Report), m_language(language),
          m_dateFormat(shortDateFormat), m_decoder(language), m_sink(sink)
    {
    }

    TransferConversion run(QByteArrayView transfer);

private:
    bool handle(TransferFile::Record record, QStringView line);
    bool version(QStringView line);
    bool definition(QList<TransferFieldDef> &list, int maxCount, int attributes, QStringView line);
    bool header(QStringView line);
    bool lot(QStringView line);
    bool tree(QStringView line);

    // `date` is the date behind `out` when the field is a date, else invalid.
    bool renderHeaderOrLot(const QList<TransferFieldDef> &defs, int position, QStringView value,
                           QString &out, QDate &date);
    bool renderDate(QStringView value, QString &out, QDate &date);
    static bool listEntry(const TransferFieldDef &def, double number, QStringView &out);

    void writeNames(const QList<TransferFieldDef> &defs, int row, int column);
    void copyCells(int fromRow, int toRow, int count);
    void setCell(int column, int row, QStringView text, QDate date = QDate());

    // The rows still open: the layout only ever writes the last row and
    // the one above it, so every row before those is final and goes to
    // the sink.
    TransferRow &openRow(int row);
    const TransferRow &rowAt(int row) const;
    void passFinishedRows(int keepFrom);
    void passRow(const TransferRow &row);
    void passTitle();

    const bool m_report;
    const Language m_language;
    const QString m_dateFormat;
    const CaliperDecoder m_decoder;
    TransferRowSink &m_sink;

    TransferTable m_table;
    int m_rowCount = 0;
    int m_columnCount = 1;
    QString m_lastKey1 = QStringLiteral("X");
    QString m_lastKey2 = QStringLiteral("X");
    bool m_afterHeader = false;
    // Flat: the last row already holds a tree, so a tree that begins a new
    // group needs a row of its own rather than that one.
    bool m_rowHasTree = false;
    // Header and lot definitions read so far, as the layout counts them.
    int m_nT = 0;
    int m_nE = 0;

    std::vector<TransferRow> m_open; // rows m_firstOpen, m_firstOpen + 1, ...
    std::vector<TransferRow> m_spare;
    int m_firstOpen = 1;
    bool m_titlePassed = false;
    QString m_rendered; // a header or lot value being rendered
    QDate m_renderedDate; // and its date, when it is a date

    QString m_caliperVersion; // set when the version check failed
    bool m_versionMismatch = false;
};

TransferConversion Converter::run(QByteArrayView transfer)
{
    if (linesEndWithLfAlone(transfer)) {
        // Read by the caliper's line rule it is one line: no record can be
        // found, and an empty table would look like a transfer without trees.
        TransferConversion failed;
        failed.outcome = TransferConversion::Outcome::NoRecords;
        failed.failure = Failure(Msg::TransferLinesChanged);
        return failed;
    }
    TransferFile file(transfer, m_language);
    TransferFile::Record record;
    QByteArrayView bytes;
    QString line;
    while (file.readLine(record, bytes)) {
        if (record == TransferFile::Record::Other)
            continue;
        m_decoder.decode(bytes, line);
        if (!handle(record, line)) {
            TransferConversion failed;
            if (m_versionMismatch) {
                failed.outcome = TransferConversion::Outcome::VersionMismatch;
                failed.failure = Failure(Msg::VersionsIncompatible)
                                     .addDetail(Failure(Msg::CaliperVersionLine, {m_caliperVersion}))
                                     .addDetail(Failure(Msg::ProgramVersionLine, {transferVersion()}));
            } else {
                failed.outcome = TransferConversion::Outcome::Malformed;
                failed.failure = Failure(Msg::TransferFileError);
            }
            return failed;
        }
        passFinishedRows(m_rowCount - 1);
    }
    // Only the rows and columns the layout counted reach the outputs, with
    // the title row on top.
    passFinishedRows(m_rowCount + 1);
    passTitle();
    m_sink.finish(m_rowCount + 1, m_columnCount);
    TransferConversion done;
    done.table = std::move(m_table);
    return done;
}

TransferRow &Converter::openRow(int row)
{
    while (m_firstOpen + int(m_open.size()) <= row) {
        if (m_spare.empty()) {
            m_open.emplace_back();
        } else {
            m_open.push_back(std::move(m_spare.back()));
            m_spare.pop_back();
        }
    }
    return m_open[size_t(row - m_firstOpen)];
}

const TransferRow &Converter::rowAt(int row) const
{
    if (row < m_firstOpen || row >= m_firstOpen + int(m_open.size()))
        return kEmptyRow;
    return m_open[size_t(row - m_firstOpen)];
}

// Hands every row before `keepFrom` to the sink, empty rows included.
void Converter::passFinishedRows(int keepFrom)
{
    while (m_firstOpen < keepFrom) {
        if (m_open.empty()) {
            passRow(kEmptyRow);
        } else {
            passRow(m_open.front());
            TransferRow done = std::move(m_open.front());
            m_open.erase(m_open.begin());
            done.clear();
            m_spare.push_back(std::move(done));
        }
        ++m_firstOpen;
    }
}

void Converter::passRow(const TransferRow &row)
{
    passTitle();
    m_sink.addRow(row, m_columnCount);
}

// The title row goes on top of the table, before its first row.
void Converter::passTitle()
{
    if (m_titlePassed)
        return;
    m_titlePassed = true;
    TransferRow title;
    title.set(1, kTransferTitle);
    m_sink.addRow(title, m_columnCount);
}

void Converter::setCell(int column, int row, QStringView text, QDate date)
{
    // The layout writes only the last two rows; a cell outside the table
    // (row 0) is dropped as the table has always dropped it.
    if (row < m_firstOpen || column < 1)
        return;
    openRow(row).set(column, text, date);
}

bool Converter::handle(TransferFile::Record record, QStringView line)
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
bool Converter::version(QStringView line)
{
    TransferFields fields(line);
    const QStringView text = fields.nextView();
    const qsizetype dot = text.lastIndexOf(u'.');
    const qsizetype blank = text.lastIndexOf(u' ');
    if (dot < 0 || blank > dot)
        return false;
    QString caliper = text.mid(blank + 1, dot - blank - 1).toString();
    if (caliper == QLatin1String("2.1"))
        caliper = QStringLiteral("2.5");
    if (caliper != transferVersion()) {
        m_versionMismatch = true;
        m_caliperVersion = caliper;
        return false;
    }
    return true;
}

bool Converter::definition(QList<TransferFieldDef> &list, int maxCount, int attributes, QStringView line)
{
    if (list.size() >= maxCount)
        return false;
    TransferFields fields(line);
    TransferFieldDef def;
    def.name = trimSpaces(fields.nextView());
    def.typeText = fields.next();
    if (def.typeText == QLatin1String("1")) {
        for (int i = 0; i < attributes; ++i)
            fields.nextView();
        do {
            const QStringView entry = fields.nextView();
            if (isBlank(entry))
                continue;
            if (def.valueList.size() >= kMaxListEntries)
                return false;
            def.valueList.append(entry.toString());
        } while (fields.more());
    }
    list.append(std::move(def));
    return true;
}

bool Converter::header(QStringView line)
{
    m_rowCount += m_report ? 2 : 1;
    int r = m_rowCount;
    m_afterHeader = true;
    m_rowHasTree = false;
    TransferFields fields(line);
    const QStringView key = fields.nextView();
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
        const QStringView value = fields.nextView();
        if (++position > kMaxHeaderFields)
            return false;
        if (!renderHeaderOrLot(m_table.headerFields, position, value, m_rendered, m_renderedDate))
            return false;
        setCell(position, r, m_rendered, m_renderedDate);
    } while (fields.more());
    return true;
}

bool Converter::lot(QStringView line)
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
        m_rowHasTree = false;
    }
    const int firstColumn = m_report ? 1 : m_nT + 1;
    if (m_report || m_rowCount == 2) {
        m_table.lotColumnStarts.append(m_columnCount);
        writeNames(m_table.lotFields, r - 1, firstColumn);
    }
    TransferFields fields(line);
    fields.nextView();
    fields.nextView();
    int position = 0;
    do {
        const QStringView value = fields.nextView();
        if (++position > kMaxLotFields)
            return false;
        if (!renderHeaderOrLot(m_table.lotFields, position, value, m_rendered, m_renderedDate))
            return false;
        setCell(firstColumn + position - 1, r, m_rendered, m_renderedDate);
    } while (fields.more());
    return true;
}

bool Converter::tree(QStringView line)
{
    TransferFields fields(line);
    const QStringView key1 = fields.nextView();
    const QStringView key2 = fields.nextView();
    int r = 0;
    if (key1 != m_lastKey1 || key2 != m_lastKey2) {
        // A new group of trees.
        m_lastKey1 = key1.toString();
        m_lastKey2 = key2.toString();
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
        } else if (m_rowHasTree) {
            // New keys straight after another tree: the last row is that
            // tree's, so this one gets the next row with the same header
            // and lot values.
            r = ++m_rowCount;
            copyCells(r - 1, r, m_nT + m_nE);
            c = m_nT + m_nE + 1;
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
    m_rowHasTree = true;
    const int firstColumn = m_report ? 1 : m_nT + m_nE + 1;
    const QList<TransferFieldDef> &defs = m_table.measureFields;
    int position = 0;
    do {
        const QStringView value = fields.nextView();
        if (++position > kMaxMeasureFields)
            return false;
        QStringView text;
        if (position <= defs.size() && defs[position - 1].hasValueList()) {
            const double number = leadingNumber(value);
            if (number > 0 && !listEntry(defs[position - 1], number, text))
                return false;
        } else if (!leadingNumberIsZero(value)) {
            // Zero and non-numeric measurements give empty cells.
            text = value;
        }
        setCell(firstColumn + position - 1, r, text);
    } while (fields.more());
    return true;
}

bool Converter::renderHeaderOrLot(const QList<TransferFieldDef> &defs, int position, QStringView value,
                                  QString &out, QDate &date)
{
    date = QDate();
    if (position > defs.size()) {
        out = value.toString();
        return true;
    }
    const TransferFieldDef &def = defs[position - 1];
    int code = 0;
    if (!transferTypeCode(def.typeText, &code))
        return false;
    if (code == kDateTypeCode)
        return renderDate(value, out, date);
    if (!def.hasValueList()) {
        out = value.toString();
        return true;
    }
    const double number = readNumber(value);
    if (number > 0) {
        QStringView entry;
        if (!listEntry(def, number, entry))
            return false;
        out = entry.toString();
        return true;
    }
    out = QStringLiteral(" ");
    return true;
}

// YYYYMMDD; a month or day out of range carries over as calendar
// arithmetic does (month 13 is January of the next year).
bool Converter::renderDate(QStringView value, QString &out, QDate &date)
{
    if (value.size() != 8)
        return false;
    for (QChar ch : value)
        if (ch < u'0' || ch > u'9')
            return false;
    const int year = value.left(4).toInt();
    const int month = value.mid(4, 2).toInt();
    const int day = value.right(2).toInt();
    const QDate first(year, 1, 1);
    if (!first.isValid())
        return false;
    date = first.addMonths(month - 1).addDays(day - 1);
    if (!date.isValid())
        return false;
    out = date.toString(m_dateFormat);
    if (!m_table.firstDate.isValid() || date < m_table.firstDate)
        m_table.firstDate = date;
    if (!m_table.lastDate.isValid() || date > m_table.lastDate)
        m_table.lastDate = date;
    return true;
}

bool Converter::listEntry(const TransferFieldDef &def, double number, QStringView &out)
{
    const double nearest = roundHalfEven(number);
    if (nearest < 1 || nearest > kMaxListEntries)
        return false;
    const int index = static_cast<int>(nearest);
    out = index <= def.valueList.size() ? QStringView(def.valueList[index - 1]) : QStringView();
    return true;
}

// The column count grows by at most one per name, as the table has always
// counted it.
void Converter::writeNames(const QList<TransferFieldDef> &defs, int row, int column)
{
    // Rows already handed on cannot change; the layouts write names only
    // into the open rows (the flat layout before its first finished row).
    Q_ASSERT(m_report || !m_titlePassed);
    for (const TransferFieldDef &def : defs) {
        setCell(column, row, def.name);
        ++column;
        if (m_columnCount < column)
            ++m_columnCount;
    }
}

void Converter::copyCells(int fromRow, int toRow, int count)
{
    if (toRow < m_firstOpen)
        return;
    // Opened first: opening may move the open rows.
    TransferRow &to = openRow(toRow);
    const TransferRow &from = rowAt(fromRow);
    for (int c = 1; c <= count; ++c)
        to.set(c, from.cell(c), from.date(c));
}

// Keeps every row, with the dates behind its cells: the table of
// convertTransfer.
class GridSink : public TransferRowSink
{
public:
    GridSink(TextGrid &grid, CellDates &dates) : m_grid(grid), m_dates(dates) {}
    void addRow(const TransferRow &row, int) override
    {
        ++m_row;
        for (int c = 1; c <= row.size(); ++c) {
            const QStringView text = row.cell(c);
            if (text.isEmpty())
                continue;
            // The flat layout repeats the header and lot values row after
            // row: such a cell shares the text of the one above.
            const QString above = m_grid.cell(c, m_row - 1);
            m_grid.setCell(c, m_row, above == text ? above : text.toString());
            m_dates.set(c, m_row, row.date(c));
        }
    }
    void finish(int rowCount, int columnCount) override { m_grid.resize(rowCount, columnCount); }

private:
    TextGrid &m_grid;
    CellDates &m_dates;
    int m_row = 0;
};

// Drops every row: a layout run that only checks the transfer.
class NoRows : public TransferRowSink
{
public:
    void addRow(const TransferRow &, int) override {}
    void finish(int, int) override {}
};

} // namespace

TransferConversion convertTransfer(QByteArrayView transfer, TransferLayout layout, Language language,
                                   const QString &shortDateFormat)
{
    TextGrid grid;
    CellDates dates;
    GridSink sink(grid, dates);
    TransferConversion conversion = Converter(layout, language, shortDateFormat, sink).run(transfer);
    if (conversion.ok()) {
        conversion.table.cells = std::move(grid);
        conversion.table.dates = std::move(dates);
    }
    return conversion;
}

TransferConversion layOutTransfer(QByteArrayView transfer, TransferLayout layout, Language language,
                                  const QString &shortDateFormat, TransferRowSink &sink)
{
    return Converter(layout, language, shortDateFormat, sink).run(transfer);
}

TransferConversion checkTransfer(QByteArrayView transfer, TransferLayout layout, Language language,
                                 const QString &shortDateFormat)
{
    NoRows none;
    return layOutTransfer(transfer, layout, language, shortDateFormat, none);
}

void TransferRow::set(int column, QStringView text, QDate date)
{
    if (column < 1)
        return;
    const Span span{m_text.size(), size_t(text.size()), date};
    if (column == size() + 1)
        m_cells.push_back(span);
    else if (column > size())
        m_cells.resize(size_t(column));
    m_cells[size_t(column - 1)] = span;
    m_text.insert(m_text.end(), text.utf16(), text.utf16() + text.size());
}

} // namespace tablovane
