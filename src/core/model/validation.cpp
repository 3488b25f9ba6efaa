// Program validation rules.
#include "core/model/validation.h"

#include "core/common/fields.h"
#include "core/i18n/stringids.h"

#include <QRegularExpression>
#include <cmath>

namespace tablovane {

namespace {

// The general numeric test: optional blanks, an optional sign, digits with
// an optional decimal point and an optional exponent.
bool isNumericText(const QString &text)
{
    // Built once and shared by all calls. It accepts " -1.5e3 ", "5." or ".5" and a D exponent as
    // well as E. It rejects "", "." and "1e".
    static const QRegularExpression re(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eEdD][+-]?\\d+)?\\s*$"));
    return re.match(text).hasMatch();
}

bool askIfOperandOk(QString part)
{
    // An empty side, as in ">5", fails.
    if (part.isEmpty())
        return false;
    // One quote or three or more fail; the quotes are removed before the numeric test.
    const qsizetype quotes = part.count(u'"');
    if (quotes != 0 && quotes != 2)
        return false;
    part.remove(u'"');
    return isNumericText(part);
}

} // namespace

bool isValidAskIf(const QString &condition)
{
    const QString text = trimSpaces(condition);
    qsizetype p = -1;
    int operators = 0;
    // Every operator character is counted, so two-character forms such as ">=" or "!=" count twice
    // and fail. p ends at the single operator.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'>' || c == u'<' || c == u'=' || c == u'!') {
            ++operators;
            p = i;
        }
    }
    if (operators != 1)
        return false;
    // The sides keep any blanks around the operator, which the numeric test allows: "3 > 2"
    // passes.
    return askIfOperandOk(text.left(p)) && askIfOperandOk(text.mid(p + 1));
}

ValidationResult ValidateProgram(CaliperProgram &program)
{
    auto headerFail = [](StringId failure, ValidationFocus::Target target, int row) {
        ValidationResult r;
        r.failure = Failure(failure);
        r.focus.target = target;
        r.focus.row = row;
        return r;
    };
    auto measureFail = [](StringId failure, int field, MeasureLine line) {
        ValidationResult r;
        r.failure = Failure(failure);
        r.focus.target = ValidationFocus::Target::MeasureCell;
        r.focus.field = field;
        r.focus.line = line;
        return r;
    };
    using T = ValidationFocus::Target;

    // Rules are checked row by row, so the first failing row decides the failure and focus.
    // Nameless rows are never checked.
    for (int row = 0; row < kHeaderRowCount; ++row) {
        HeaderField &h = program.headers[row];
        if (!isStoredField(h.name))
            continue;
        if (h.type < 0)
            return headerFail(Msg::TypeIsRequired, T::HeaderType, row);
        if (h.type == headertype::Txt) {
            // Blanked only when it holds something: a blank one (" " as a
            // file read gives it) is empty already, and the program must
            // stay as it was, or a Send would mark it changed.
            if (!isBlank(h.decimals))
                h.decimals.clear();
            if (!firstSlotFilled(program.headerList(row)))
                return headerFail(Msg::TextTypeNeedsValue, T::HeaderValues, row);
        }
        const double length = readNumber(h.length);
        // Header length must be 1-8 for NUM and 1-10 for every other type.
        if (length < 1)
            return headerFail(Msg::LengthIsRequired, T::HeaderLength, row);
        if (h.type == headertype::Num && length > 8)
            return headerFail(Msg::LengthOneToEight, T::HeaderLength, row);
        if (h.type != headertype::Num && length > 10)
            return headerFail(Msg::LengthOneToTen, T::HeaderLength, row);
        const double decimals = readNumber(h.decimals);
        // With decimals, the length must leave room for the point and at least one digit: length 5
        // with 3 decimals passes (5 > 4), and length 4 with 3 fails.
        if (decimals > 0 && !(length > decimals + 1))
            return headerFail(Msg::DecimalsTooMany, T::HeaderDecimals, row);
    }

    const QString blank = QStringLiteral(" ");
    for (int field = 1; field <= kMeasureFieldCount; ++field) {
        MeasureField &m = program.measure(field);
        if (!isStoredField(m.name))
            continue;
        if (m.type < 0)
            return measureFail(Msg::TypeIsRequired, field, MeasureLine::Type);
        if (m.type == measuretype::Txt) {
            // Unlike the header decimals, these are set to a single blank rather than emptied.
            // Ones that are already blank are left alone, so the program does not change.
            for (QString *unused : {&m.decimals, &m.minValue, &m.maxValue, &m.step})
                if (!isBlank(*unused))
                    *unused = blank;
            if (!firstSlotFilled(program.measureList(field)))
                return measureFail(Msg::TextTypeNeedsValue, field, MeasureLine::List);
        }
        if (m.type == measuretype::Gps && program.gpsKind(field) < 0)
            return measureFail(Msg::GpsKindNotSelected, field, MeasureLine::List);
        const double length = readNumber(m.length);
        if (length < 1)
            return measureFail(Msg::LengthIsRequired, field, MeasureLine::Length);
        // GPS fields have no upper length limit here.
        if (m.type != measuretype::Gps && length > 8)
            return measureFail(Msg::LengthOneToEight, field, MeasureLine::Length);
        const double decimals = readNumber(m.decimals);
        if (decimals > 0 && !(length > decimals + 1))
            return measureFail(Msg::DecimalsTooMany, field, MeasureLine::Decimals);
        // digits is the number of integer places. Decimals that are not blank take their count
        // plus the point, so even "0" takes one place away. Length 5 with decimals 2 gives digits
        // 2 and limit 100: a maximum of 99 passes and 100 fails. Length 3 with no decimals gives
        // limit 1000.
        double digits = length;
        if (!isBlank(m.decimals))
            digits = length - decimals - 1;
        const double limit = std::pow(10.0, digits);
        const double minValue = readNumber(m.minValue);
        const double maxValue = readNumber(m.maxValue);
        if (limit < minValue + 1)
            return measureFail(Msg::MinimumTooLong, field, MeasureLine::Min);
        if (limit < maxValue + 1)
            return measureFail(Msg::MaximumTooLong, field, MeasureLine::Max);
        // The order of min and max is checked only when a maximum above 0 is given.
        if (maxValue > 0 && minValue > maxValue)
            return measureFail(Msg::MaxBelowMin, field, MeasureLine::Max);
        if (limit < readNumber(m.defaultValue) + 1)
            return measureFail(Msg::DefaultTooLong, field, MeasureLine::Default);
        // Ask If is checked only when it is filled in.
        if (!isBlank(m.askIf) && !isValidAskIf(m.askIf))
            return measureFail(Msg::AskIfError, field, MeasureLine::AskIf);
    }
    return {};
}

} // namespace tablovane
