// Splitting text at CR and CR LF.
#include "core/common/lines.h"

#include <cstring>

namespace tablovane {

bool CrLines::next(QByteArrayView &line)
{
    const qsizetype size = m_bytes.size();
    if (m_next >= size)
        return false;
    const qsizetype start = m_next;
    const void *cr = std::memchr(m_bytes.data() + start, '\r', size_t(size - start));
    // With no CR left, the rest of the bytes is the last line, as "b" in "a\r\nb".
    const qsizetype end = cr ? static_cast<const char *>(cr) - m_bytes.data() : size;
    m_next = end + 1;
    // An LF right after the CR belongs to the line end. A CR as the last byte sets m_next to size,
    // so no empty line follows it.
    if (m_next < size && m_bytes[m_next] == '\n')
        ++m_next;
    line = m_bytes.sliced(start, end - start);
    return true;
}

} // namespace tablovane
