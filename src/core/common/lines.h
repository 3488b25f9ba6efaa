// The line rule of the caliper's files and of the program's own text
// files: a line ends at CR LF or at a CR alone; a lone LF stays in the line.
#pragma once

#include <QByteArrayView>

namespace tablovane {

class CrLines
{
public:
    // `bytes` must outlive the reader.
    explicit CrLines(QByteArrayView bytes) : m_bytes(bytes) {}

    // The next line without its end; the text after the last CR is a last
    // line when it is not empty. False at the end.
    bool next(QByteArrayView &line);

private:
    QByteArrayView m_bytes;
    qsizetype m_next = 0;
};

} // namespace tablovane
