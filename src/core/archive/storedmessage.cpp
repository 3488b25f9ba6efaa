// Messages kept as values, and the recognition of texts kept before.
#include "core/archive/storedmessage.h"

#include "core/i18n/stringtable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace tablovane {

namespace {

// Declared ahead because argumentJson and toJson call each other for nested messages.
QJsonObject toJson(const Message &message);

// A text argument as a string, a message argument as its object.
QJsonValue argumentJson(const Message &argument)
{
    // A literal with no details is kept as a bare JSON string, the short form that fromJson reads
    // back with addArg. An id message, or a literal with details, becomes a nested object.
    return argument.isLiteral() && argument.details().isEmpty() ? QJsonValue(argument.literalText())
                                                                : QJsonValue(toJson(argument));
}

QJsonObject toJson(const Message &message)
{
    QJsonObject object;
    // A literal keeps its text under "text". A message from the string table keeps only its
    // numeric id, so each reader renders it in its own language.
    if (message.isLiteral())
        object.insert(QStringLiteral("text"), message.literalText());
    else
        object.insert(QStringLiteral("id"), stringIdNumber(message.id()));
    if (!message.arguments().isEmpty()) {
        QJsonArray args;
        for (const Message &argument : message.arguments())
            args.append(argumentJson(argument));
        object.insert(QStringLiteral("args"), args);
    }
    if (!message.details().isEmpty()) {
        QJsonArray details;
        for (const Message &detail : message.details())
            details.append(toJson(detail));
        object.insert(QStringLiteral("details"), details);
    }
    return object;
}

std::optional<Message> fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Message message;
    // A "text" string wins over "id". When neither is present, id reads as 0 and the value is
    // refused.
    if (const QJsonValue text = object.value(QStringLiteral("text")); text.isString()) {
        message = Message::literal(text.toString());
    } else {
        const int id = object.value(QStringLiteral("id")).toInt();
        // Ids outside 1..999 are refused, so a stray number never becomes a StringId.
        if (id <= 0 || id > 999)
            return std::nullopt;
        message = Message(static_cast<StringId>(id));
    }
    // A missing "args" or "details" reads as an empty array. One nested argument or detail that
    // cannot be read makes the whole message unreadable, instead of leaving it partly filled.
    for (const QJsonValue &arg : object.value(QStringLiteral("args")).toArray()) {
        if (arg.isString()) {
            message.addArg(arg.toString());
            continue;
        }
        const std::optional<Message> nested = fromJson(arg);
        if (!nested)
            return std::nullopt;
        message.addArg(*nested);
    }
    for (const QJsonValue &detailValue : object.value(QStringLiteral("details")).toArray()) {
        const std::optional<Message> detail = fromJson(detailValue);
        if (!detail)
            return std::nullopt;
        message.addDetail(*detail);
    }
    return message;
}

// The highest %1 … %9 in `pattern`: how many arguments its text takes.
int argumentCount(const QString &pattern)
{
    // Only the one digit after % counts: "%2 of %1" gives 2, and "%12" counts as 1.
    int count = 0;
    for (qsizetype i = 0; i + 1 < pattern.size(); ++i)
        if (pattern[i] == u'%' && pattern[i + 1].isDigit())
            count = qMax(count, pattern[i + 1].digitValue());
    return count;
}

// The messages of a shape in the order their lines appear.
void flatten(const Message &message, QList<const Message *> *into)
{
    // The order is pre-order: the message, then each detail followed by its own details. rebuilt()
    // numbers the parts in this same order.
    into->append(&message);
    for (const Message &detail : message.details())
        flatten(detail, into);
}

// A regular expression for the text of `pattern` in which %n is the
// argument n of message number `index` of the shape.
QString patternExpression(const QString &pattern, int index, QList<int> *seen)
{
    QString expression;
    QString literal;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // %0, and a % that is not followed by a digit, stay literal text.
        if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1].isDigit()
            && pattern[i + 1].digitValue() >= 1) {
            const int n = pattern[i + 1].digitValue();
            // The literal text before each placeholder is escaped, so characters such as . or ( in
            // a translation match only themselves.
            expression += QRegularExpression::escape(literal);
            literal.clear();
            // Group names carry the part's index and the argument number, so argument 2 of the
            // second part is m1a2. Parts that use the same %n therefore never clash.
            const QString name = QStringLiteral("m%1a%2").arg(index).arg(n);
            // The same argument twice in a text is the same text twice.
            if (seen->contains(n))
                expression += QStringLiteral("\\k<%1>").arg(name);
            else
                expression += QStringLiteral("(?<%1>.*?)").arg(name);
            seen->append(n);
            ++i;
            continue;
        }
        literal += pattern[i];
    }
    return expression + QRegularExpression::escape(literal);
}

Message rebuilt(const Message &shape, const QRegularExpressionMatch &match, Language language, int *index)
{
    // index counts parts in the same pre-order as flatten, so own matches the group names that
    // patternExpression gave this part.
    const int own = (*index)++;
    // The argument count comes from the built-in text in the matched language. For an argument
    // whose group is absent, captured() gives an empty string.
    const int count = argumentCount(StringTable::builtIn().text(language, shape.id()));
    QStringList args;
    for (int n = 1; n <= count; ++n)
        args << match.captured(QStringLiteral("m%1a%2").arg(own).arg(n));
    Message message(shape.id(), args);
    for (const Message &detail : shape.details())
        message.addDetail(rebuilt(detail, match, language, index));
    return message;
}

} // namespace

QString encodeStoredMessage(const Message &message)
{
    // No message is stored as an empty text, which decodeStoredMessage reads back as nothing.
    if (message.isEmpty())
        return QString();
    return QString::fromUtf8(QJsonDocument(toJson(message)).toJson(QJsonDocument::Compact));
}

std::optional<Message> decodeStoredMessage(const QString &stored)
{
    if (stored.isEmpty())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8());
    // Text that is not a JSON object, such as a plain text kept by an earlier version, decodes to
    // nothing, so the caller can take it as a literal instead.
    if (!document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}

std::optional<Message> recogniseMessage(const QString &text, const QList<Message> &shapes)
{
    const StringTable &strings = StringTable::builtIn();
    for (const Message &shape : shapes) {
        QList<const Message *> parts;
        flatten(shape, &parts);
        // Every language is tried, because the stored text was written in whichever one the
        // storing desktop used.
        for (const LanguageOption &option : kLanguages) {
            const Language language = option.language;
            QStringList lines;
            bool known = true;
            for (int index = 0; index < parts.size(); ++index) {
                const QString pattern = strings.text(language, parts[index]->id());
                // A language that lacks a text for any one part cannot produce this shape and is
                // skipped.
                known = known && !pattern.isEmpty();
                QList<int> seen;
                lines << patternExpression(pattern, index, &seen);
            }
            if (!known)
                continue;
            // The parts' expressions are joined with a newline, one line per part in flatten's
            // order. The pattern is anchored, so the whole stored text must match and not just a
            // piece of it.
            const QRegularExpression expression(QRegularExpression::anchoredPattern(lines.join(QStringLiteral("\\n"))));
            const QRegularExpressionMatch match = expression.match(text);
            if (!match.hasMatch())
                continue;
            int index = 0;
            // The match only splits the text. Rendering the candidate and comparing it exactly
            // rejects a lazy split that put text into the wrong argument.
            const Message candidate = rebuilt(shape, match, language, &index);
            // Only a message that gives back exactly the stored text is it.
            if (candidate.text(language) == text)
                return candidate;
        }
    }
    return std::nullopt;
}

} // namespace tablovane
