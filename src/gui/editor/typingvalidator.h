// Key rules of the editor's text boxes and grid cells: characters that are
// refused, digits-only boxes and typing limits.
#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

namespace tablovane {

class TypingValidator : public QValidator
{
    Q_OBJECT
public:
    struct Rules
    {
        int maxLength = 0;    // characters that can be typed; 0 for no limit
        bool digitsOnly = false;
        QString refused;      // characters that are refused
    };

    // Binds the rules to `edit` and installs itself as its validator.
    TypingValidator(QLineEdit *edit, Rules rules);

    State validate(QString &input, int &pos) const override;

    // The rules of a program text: the comma, the field separator of the
    // program file, is refused.
    static Rules programText(int maxLength = 0);
    static Rules digits(int maxLength = 0);

private:
    Rules m_rules;
    qsizetype m_acceptedLength = 0;
};

} // namespace tablovane
