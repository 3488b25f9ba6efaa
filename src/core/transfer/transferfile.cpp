// Line and record reading of a transfer.
#include "transferfile.h"

#include "codec/codepage.h"
#include "common/fields.h"

namespace tablovane {

TransferFile::TransferFile(QByteArrayView bytes, int languageOffset)
    : m_lines(bytes), m_languageOffset(languageOffset)
{
}

bool TransferFile::readRecord(Record &record, QByteArrayView &line)
{
    if (!m_lines.next(line))
        return false;
    record = recordOf(line);
    return true;
}

bool TransferFile::readLine(Record &record, QString &text)
{
    QByteArrayView line;
    if (!readRecord(record, line))
        return false;
    text = FromCaliperChars(line, m_languageOffset);
    return true;
}

TransferFile::Record TransferFile::recordOf(QByteArrayView line)
{
    if (line.isEmpty())
        return Record::Other;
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

QString TransferFields::next()
{
    return SplitNextField(m_line, m_position, u',');
}

} // namespace tablovane
