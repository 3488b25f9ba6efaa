// A message as a value: the string id of its text and the texts that fill
// its %1, %2 ..., turned into text in a language only when shown. A failure
// is such a message; a Result carries either a value or the failure that
// prevented it.
#pragma once

#include "core/i18n/language.h"
#include "core/i18n/stringids.h"

#include <QList>
#include <QtGlobal>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace tablovane {

class Message
{
public:
    // No message.
    Message() = default;
    // The string `id` with the texts that fill its %1, %2 ...
    explicit Message(StringId id, QStringList args = {}) : m_id(id)
    {
        for (QString &arg : args)
            m_args.append(literal(std::move(arg)));
    }
    // A text that is the same in every language: the reason a system call
    // or a database driver gave, a name. Empty text is still a message.
    static Message literal(QString text)
    {
        Message message;
        message.m_isLiteral = true;
        message.m_text = std::move(text);
        return message;
    }

    bool isEmpty() const { return m_id == StringId::None && !m_isLiteral; }
    // The string id, whose number some messages also show as the failure's
    // (None for a literal).
    StringId id() const { return m_id; }
    bool isLiteral() const { return m_isLiteral; }
    // A literal's text.
    const QString &literalText() const { return m_text; }
    // What fills %1, %2 ...: literals, or messages put into words in the
    // language of the whole.
    const QList<Message> &arguments() const { return m_args; }
    Message &addArg(const Message &argument)
    {
        m_args.append(argument);
        return *this;
    }
    Message &addArg(QString text) { return addArg(literal(std::move(text))); }
    // Further messages, each shown on a line of its own after this one
    // (where the failure was found, for example).
    const QList<Message> &details() const { return m_details; }
    Message &addDetail(const Message &detail)
    {
        m_details.append(detail);
        return *this;
    }

    // The message in `language`, %1, %2 ... filled in one pass (a "%2"
    // inside an argument stays as it is), details on their own lines.
    QString text(Language language) const;

    bool operator==(const Message &) const = default;

private:
    StringId m_id = StringId::None;
    bool m_isLiteral = false;
    QString m_text;
    QList<Message> m_args;
    QList<Message> m_details;
};

using Failure = Message;

// The string `id` in `language` with %1, %2 ... replaced by `args` in one
// pass.
QString fillMessage(Language language, StringId id, const QStringList &args);

// A value, or the failure that prevented it. A Result made from a Failure
// is a failure, for Result<void> as for any other: success is a value (or,
// for Result<void>, a Result made from nothing), never an empty Failure.
template <typename T>
class Result
{
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Failure failure) : m_failure(std::move(failure)) { Q_ASSERT(!m_failure.isEmpty()); }

    explicit operator bool() const { return m_value.has_value(); }
    bool ok() const { return m_value.has_value(); }
    const T &value() const & { return *m_value; }
    T &value() & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    const T *operator->() const { return &*m_value; }
    T *operator->() { return &*m_value; }
    const Failure &failure() const { return m_failure; }

    // A result is equal to a value when it holds that value.
    friend bool operator==(const Result &result, const T &value) { return result.ok() && *result.m_value == value; }

private:
    std::optional<T> m_value;
    Failure m_failure;
};

// Success without a value, or a failure.
template <>
class Result<void>
{
public:
    Result() = default;
    Result(Failure failure) : m_ok(false), m_failure(std::move(failure)) { Q_ASSERT(!m_failure.isEmpty()); }

    explicit operator bool() const { return m_ok; }
    bool ok() const { return m_ok; }
    const Failure &failure() const { return m_failure; }

private:
    bool m_ok = true;
    Failure m_failure;
};

} // namespace tablovane
