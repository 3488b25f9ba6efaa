// Line and record reading of a transfer.
#include "transferfile.h"

#include "codec/codepage.h"
#include "common/fields.h"

namespace tablovane {

TransferFile::TransferFile(QByteArrayView bytes, int languageOffset)
    : m_bytes(bytes), m_languageOffset(languageOffset)
{
}

bool TransferFile::readLine(Record &record, QString &text)
{
    const qsizetype size = m_bytes.size();
    if (m_next >= size)
        return false;
    const qsizetype start = m_next;
    qsizetype end = start;
    while (end < size && m_bytes[end] != '\r')
        ++end;
    m_next = end + 1;
    if (m_next < size && m_bytes[m_next] == '\n')
        ++m_next;
    const QByteArrayView line = m_bytes.sliced(start, end - start);
    record = recordOf(line);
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
