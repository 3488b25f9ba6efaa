// The cubing coefficient table (one coefficient text per diameter class and
// form of cubing) and its file cubic.val.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>

namespace tablovane {

class CubingCoefficients
{
public:
    static constexpr int kClasses = 61; // class c is labelled c + 9 centimetres
    static constexpr int kForms = 6;

    // Class 1..61, form 1..6; empty outside.
    QString text(int diameterClass, int form) const;
    void setText(int diameterClass, int form, const QString &text);

    bool operator==(const CubingCoefficients &) const = default;

private:
    std::array<std::array<QString, kForms>, kClasses> m_cells;
};

// Trims `text` and turns the first `decimalSeparator` in it into ".".
QString NormalizeDecimal(const QString &text, QChar decimalSeparator);

// cubic.val: one line per class, the six forms separated by ";", CR LF.
// Parsing follows the file as far as it goes: line a fills class a, its
// values forms 1, 2 ... in order; an empty line sets nothing; lines after
// the 61st and values after the sixth are ignored.
CubingCoefficients parseCubicFile(const QByteArray &bytes);
// The whole table, each value normalised with `decimalSeparator`.
QByteArray formatCubicFile(const CubingCoefficients &coefficients, QChar decimalSeparator);

} // namespace tablovane
