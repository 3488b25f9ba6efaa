// The caliper's load framing: every program line travels as "S", the line,
// DC1, CR, LF, and a final "S" "TSUM" frame carries the running checksum.
#pragma once

#include "core/i18n/language.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace tablovane {

namespace link {
inline constexpr char CR = 13, LF = 10, DC1 = 17, DC3 = 19;
}

// The lines of a program file as the caliper gets them: split at the line
// ends and mapped for the caliper (the Nordic letters become their caliper
// codes, unless the language is Czech or Russian).
QList<QByteArray> caliperLines(const QByteArray &programFile, Language language);

// "S", the line, DC1, CR, LF.
QByteArray lineFrame(QByteArrayView line);

// The checksum after sending `frame`: its bytes are added modulo 256 and
// the framing bytes "S", CR and LF (106) taken off again, so every line adds
// its own bytes and DC1.
int checksumAfterFrame(int checksum, QByteArrayView frame);

// "S", "TSUM", the checksum as three digits, DC1, DC3.
QByteArray checksumFrame(int checksum);

} // namespace tablovane
