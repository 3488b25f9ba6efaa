// Typing rules of text boxes and grid cells.
#include "gui/editor/typingvalidator.h"

#include <QLineEdit>

namespace tablovane {

TypingValidator::TypingValidator(QLineEdit *edit, Rules rules) : QValidator(edit), m_rules(std::move(rules))
{
    m_acceptedLength = edit->text().size();
    // The limit applies to typing only: a longer text set by the program
    // stays whole, and the user can shorten it but not lengthen it.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { m_acceptedLength = text.size(); });
    edit->setValidator(this);
}

QValidator::State TypingValidator::validate(QString &input, int &) const
{
    for (QChar c : std::as_const(input)) {
        if (m_rules.refused.contains(c))
            return Invalid;
        if (m_rules.digitsOnly && (c < u'0' || c > u'9'))
            return Invalid;
    }
    if (m_rules.maxLength > 0 && input.size() > m_rules.maxLength && input.size() > m_acceptedLength)
        return Invalid;
    return Acceptable;
}

TypingValidator::Rules TypingValidator::programText(int maxLength)
{
    return {maxLength, false, QStringLiteral(",")};
}

TypingValidator::Rules TypingValidator::digits(int maxLength)
{
    return {maxLength, true, QString()};
}

} // namespace tablovane
