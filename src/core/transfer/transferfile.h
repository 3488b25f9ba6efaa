// TransferFile: the record-per-line text the caliper sends at the end of a
// measuring job, read line by line with the caliper letters mapped back.
#pragma once

#include "core/common/failure.h"
#include "core/common/lines.h"
#include "core/i18n/language.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tablovane {

class TransferFile
{
public:
    // What a line holds, by its first character.
    enum class Record {
        Version,      // V: the caliper's version
        HeaderField,  // T: definition of a header field
        LotField,     // E: definition of a lot field
        MeasureField, // M: definition of a measure field
        Header,       // H: one header
        Lot,          // W or the byte 0xD2 ("Ò" in Windows-1252): one lot
        Tree,         // D: one measured tree
        Other,        // anything else, empty lines included: ignored
    };

    // `bytes` must outlive the reader. The language chooses the code page
    // and whether the caliper letters are mapped back.
    TransferFile(QByteArrayView bytes, Language language);

    // The next line: its record kind and its text with the caliper letters
    // mapped back. A line ends at CR LF or at a CR alone; a lone LF belongs
    // to the line. False at the end.
    bool readLine(Record &record, QString &text);
    // The same with the line's bytes as they are in the transfer, for
    // readers that decode into a text of their own.
    bool readLine(Record &record, QByteArrayView &bytes);

    // The kind of a raw line. The lot letter 0xD2 is tested on the byte, so
    // that it is recognised whatever the code page decodes it to.
    static Record recordOf(QByteArrayView line);

    // Fields are read from the third character on (the letter and the
    // separator after it are skipped).
    static constexpr int kFirstFieldPosition = 3;

private:
    CrLines m_lines;
    Language m_language;
};

// Reads the comma-separated fields of one transfer line one after another.
// The fields follow SplitNextField's rules: trimmed of blanks, an empty
// field between two separators reads as a single blank.
class TransferFields
{
public:
    // `line` must outlive the reader.
    explicit TransferFields(QStringView line) : m_line(line) {}
    QString next() { return nextView().toString(); }
    // The next field without a copy: a view into the line (or of a blank).
    QStringView nextView();
    // Fields remain while the position has not passed the end of the line.
    bool more() const { return m_position <= m_line.size(); }

private:
    QStringView m_line;
    qsizetype m_position = TransferFile::kFirstFieldPosition;
};

// Whether the transfer's lines end with LF alone: it holds line feeds but
// not one CR. The caliper ends every line with CR LF and a lone LF belongs
// to its line, so such a transfer reads as a single line; its line ends were
// changed by another program (an editor, a copy between systems).
bool linesEndWithLfAlone(QByteArrayView transfer);

// A transfer as a reception keeps it: up to its first DC3, the caliper's end
// mark, if it holds one.
QByteArray receivedPart(QByteArray bytes);

// A stored transfer file read whole and cut as above; the failure names the
// file when it cannot be read.
Result<QByteArray> readTransferFile(const QString &path);

} // namespace tablovane
