// Splitting text at CR and CR LF.
#include "lines.h"

namespace tablovane {

bool CrLines::next(QByteArrayView &line)
{
    const qsizetype size = m_bytes.size();
    if (m_next >= size)
        return false;
    const qsizetype start = m_next;
    qsizetype end = m_bytes.indexOf('\r', start);
    if (end < 0)
        end = size;
    m_next = end + 1;
    if (m_next < size && m_bytes[m_next] == '\n')
        ++m_next;
    line = m_bytes.sliced(start, end - start);
    return true;
}

} // namespace tablovane
