// Messages as the archive keeps them: a string id and its arguments, never
// the text in one language, so that every desktop of a team reads them in
// its own. Texts that an earlier version stored are recognised by matching
// them against every language's text of the messages it could have stored.
#pragma once

#include "core/common/failure.h"

#include <QList>
#include <QString>
#include <optional>

namespace tablovane {

// The message as one line of JSON ({"id":…,"args":[…],"details":[…]});
// empty for no message.
QString encodeStoredMessage(const Message &message);
// The message `stored` holds: nothing when it holds none (an empty text) or
// is not such a value.
std::optional<Message> decodeStoredMessage(const QString &stored);

// The message whose text, in one of the program's languages, is exactly
// `text`: one of `shapes` (a message with its details, their arguments left
// out) with the arguments read from the text. Nothing when no language's
// text of any shape gives back `text` exactly.
std::optional<Message> recogniseMessage(const QString &text, const QList<Message> &shapes);

} // namespace tablovane
