// Line and record reading of a transfer.
#include "core/transfer/transferfile.h"

#include "core/codec/codepage.h"
#include "core/common/fields.h"
#include "core/common/readfile.h"
#include "core/i18n/stringids.h"

#include <QDir>

#include <cstring>

namespace tablovane {

TransferFile::TransferFile(QByteArrayView bytes, Language language)
    : m_lines(bytes), m_language(language)
{
}

// Returns false once the lines run out; otherwise the bytes stay as they are in the transfer and
// only the record kind is decided from them.
bool TransferFile::readLine(Record &record, QByteArrayView &line)
{
    if (!m_lines.next(line))
        return false;
    record = recordOf(line);
    return true;
}

bool TransferFile::readLine(Record &record, QString &text)
{
    QByteArrayView line;
    if (!readLine(record, line))
        return false;
    // Reads through the byte overload, so both overloads see the same lines and kinds; only this
    // one decodes, with the reader's language.
    text = FromCaliperChars(line, m_language);
    return true;
}

TransferFile::Record TransferFile::recordOf(QByteArrayView line)
{
    // An empty line, as between two CR LF pairs, is ignored as Other.
    if (line.isEmpty())
        return Record::Other;
    // Cast to unsigned char so that the byte 0xD2 compares as 210 and not as a negative char.
    switch (static_cast<unsigned char>(line.front())) {
    case 'V': return Record::Version;
    case 'T': return Record::HeaderField;
    case 'E': return Record::LotField;
    case 'M': return Record::MeasureField;
    case 'H': return Record::Header;
    case 'W':
    case 0xD2: return Record::Lot;
    case 'D': return Record::Tree;
    default: return Record::Other;
    }
}

QStringView TransferFields::nextView()
{
    static constexpr char16_t kBlank[] = u" ";
    const qsizetype length = m_line.size();
    // A position outside 1 to length + 1 reads as a blank: the line "H" (length 1) with the start
    // position 3 gives " ".
    if (m_position < 1 || m_position > length + 1)
        return QStringView(kBlank);
    if (m_position == length + 1)
        return QStringView();
    const qsizetype start = m_position - 1;
    // Fields are a few characters long: a plain loop finds the comma
    // sooner than a search made for long texts.
    qsizetype found = start;
    while (found < length && m_line[found] != u',')
        ++found;
    if (found == length)
        found = -1;
    const qsizetype end = found >= 0 ? found : length;
    // Positions are 1-based, so found + 2 is the character after the comma; at the line end the
    // position becomes length + 1 and more() turns false.
    m_position = found >= 0 ? found + 2 : length + 1;
    QStringView field = m_line.sliced(start, end - start);
    while (!field.isEmpty() && field.front() == u' ')
        field = field.sliced(1);
    while (!field.isEmpty() && field.back() == u' ')
        field.chop(1);
    // Only a field closed by a comma reads as a blank when empty; an empty last field stays empty.
    if (found >= 0 && field.isEmpty())
        return QStringView(kBlank);
    return field;
}

bool linesEndWithLfAlone(QByteArrayView transfer)
{
    // A transfer with no line feed at all is not flagged.
    return transfer.contains('\n') && !transfer.contains('\r');
}

QByteArray receivedPart(QByteArray bytes)
{
    constexpr char kDC3 = 0x13;
    // Without a DC3 the bytes are kept whole.
    const qsizetype end = bytes.indexOf(kDC3);
    if (end >= 0)
        bytes.truncate(end);
    return bytes;
}

Result<QByteArray> readTransferFile(const QString &path)
{
    ReadOutcome read = readWholeFile(path);
    if (!read)
        return Failure(Msg::TransferFileUnreadable, {QDir::toNativeSeparators(path)});
    return receivedPart(std::move(read.bytes));
}

} // namespace tablovane
