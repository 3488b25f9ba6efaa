// Coefficient table and cubic.val.
#include "core/calc/cubingcoefficients.h"

#include "core/common/atomicfile.h"
#include "core/common/fields.h"

#include <QList>

namespace tablovane {

QString CubingCoefficients::text(int diameterClass, int form) const
{
    // Cells are stored class-major, with class c and form f at m_cells[c-1][f-1]; out-of-range
    // positions read as empty and setText ignores them.
    if (diameterClass < 1 || diameterClass > kClasses || form < 1 || form > kForms)
        return QString();
    return m_cells[size_t(diameterClass - 1)][size_t(form - 1)];
}

void CubingCoefficients::setText(int diameterClass, int form, const QString &text)
{
    if (diameterClass < 1 || diameterClass > kClasses || form < 1 || form > kForms)
        return;
    m_cells[size_t(diameterClass - 1)][size_t(form - 1)] = text;
}

// Only the first separator is replaced: with ',' the text "1,2,3" becomes "1.2,3", and with '.'
// the text is only trimmed.
QString NormalizeDecimal(const QString &text, QChar decimalSeparator)
{
    QString normalized = text.trimmed();
    const qsizetype at = normalized.indexOf(decimalSeparator);
    if (at >= 0)
        normalized[at] = u'.';
    return normalized;
}

CubingCoefficients parseCubicFile(const QByteArray &bytes)
{
    CubingCoefficients table;
    const QList<QByteArray> lines = splitTextLines(bytes);
    for (int row = 1; row <= CubingCoefficients::kClasses && row <= lines.size(); ++row) {
        // The file holds digits, signs and separators only; Latin-1 keeps any
        // stray byte as one character.
        const QString line = QString::fromLatin1(lines[row - 1]);
        int pos = 1;
        // Fields after the sixth are still read, so pos reaches the end of the line, but they are
        // stored nowhere; a blank field stores an empty text, and an empty line runs no iteration.
        for (int form = 1; pos <= line.size(); ++form) {
            const QString value = SplitNextField(line, pos, u';');
            if (form <= CubingCoefficients::kForms)
                table.setText(row, form, isBlank(value) ? QString() : value);
        }
    }
    return table;
}

QByteArray formatCubicFile(const CubingCoefficients &coefficients, QChar decimalSeparator)
{
    QByteArray out;
    for (int row = 1; row <= CubingCoefficients::kClasses; ++row) {
        for (int form = 1; form <= CubingCoefficients::kForms; ++form) {
            if (form > 1)
                out += ';';
            // Written as Latin-1, the same encoding the parser reads; CR LF ends every row, the
            // last one included.
            out += NormalizeDecimal(coefficients.text(row, form), decimalSeparator).toLatin1();
        }
        out += "\r\n";
    }
    return out;
}

} // namespace tablovane
