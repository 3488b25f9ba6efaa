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
    explicit Message(StringId id, QStringList args = {}) : m_id(id), m_args(std::move(args)) {}

    bool isEmpty() const { return m_id == StringId::None; }
    // The string id, whose number some messages also show as the failure's.
    StringId id() const { return m_id; }
    const QStringList &args() const { return m_args; }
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
    QStringList m_args;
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
