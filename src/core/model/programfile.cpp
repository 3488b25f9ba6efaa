// Program file writer and reader.
#include "core/model/programfile.h"

#include "core/codec/codepage.h"
#include "core/common/atomicfile.h"
#include "core/common/fields.h"
#include "core/common/readfile.h"
#include "core/i18n/stringids.h"
#include "core/model/wordlists.h"

#include <QDir>
#include <QStringList>
#include <algorithm>
#include <limits>

namespace tablovane {

namespace {

// Ends each line with CR LF; the word lines go through it too, so every line of the file has the
// same ending.
void appendLine(QByteArray &out, const QByteArray &line)
{
    out.append(line);
    out.append("\r\n");
}

// Gives ",v1,v2,…" for the non-blank slots only, each trimmed. Empty slots are dropped, so slot
// positions close up: slots "A", "", "B" give ",A,B", which readValues puts back into slots 1 and
// 2.
QString valuesSuffix(const ValueList &list)
{
    QString s;
    for (const QString &v : list) {
        if (!isBlank(v)) {
            s += u',';
            s += trimSpaces(v);
        }
    }
    return s;
}

} // namespace

QByteArray programFileBytes(const CaliperProgram &p, Language language, const QList<QByteArray> &wordLines)
{
    // Only the program's own lines are encoded in the language's code page; the word lines are
    // appended as the bytes they already are.
    const CodePage cp = codePageForLanguage(language);
    QByteArray out;
    out.reserve(4096);
    auto put = [&](const QString &line) { appendLine(out, encodeText(line, cp)); };

    // The version line holds the kind letter V, the format version, name, description, lock flag,
    // program id, type code, a fixed "0000" field that the reader skips, and the allowed
    // calculations.
    put(QStringList{QStringLiteral("V"), QString::fromLatin1(kProgramFileVersion), p.programName,
                    p.programDescription, QString::number(p.lockFlag), p.programId, p.programTypeCode,
                    QStringLiteral("0000"), p.allowedCalculations}
            .join(u','));

    // Header rows and lot rows are written in row order and nameless ones are skipped. The reader
    // fills rows in the order it meets T and E lines, so a skipped row moves the later rows up.
    for (int row = 0; row < kHeaderRowCount; ++row) {
        const HeaderField &h = p.headers[row];
        if (!isStoredField(h.name))
            continue;
        // The GPS kind is kept as text in a header row but as an int per measure field, so it is
        // turned into a whole number here.
        const int code = headerFieldTypeCode(row, h.type, int(readWholeNumber(h.gpsKind)));
        QStringList fields{isLotRow(row) ? QStringLiteral("E") : QStringLiteral("T"), trimSpaces(h.name),
                           QString::number(code), trimSpaces(h.length), trimSpaces(h.decimals)};
        // Six empty fields fill the header line to the same position as the version-1 layout,
        // where the reader skips six fields before the values.
        for (int i = 0; i < 6; ++i)
            fields.append(QString());
        put(fields.join(u',') + valuesSuffix(p.headerList(row)));
    }

    for (int field = 1; field <= kMeasureFieldCount; ++field) {
        const MeasureField &m = p.measure(field);
        if (!isStoredField(m.name))
            continue;
        const int code = measureFieldTypeCode(m.type, p.gpsKind(field));
        // A TXT field always writes an empty default, whatever the model holds.
        const QString defaultValue = m.type == measuretype::Txt ? QString() : trimSpaces(m.defaultValue);
        const QStringList fields{QStringLiteral("M"), trimSpaces(m.name), QString::number(code),
                                 trimSpaces(m.length), trimSpaces(m.decimals), trimSpaces(m.minValue),
                                 trimSpaces(m.maxValue), trimSpaces(m.step), trimSpaces(m.unit),
                                 defaultValue, trimSpaces(m.sampleFrequency), trimSpaces(m.askIf)};
        put(fields.join(u',') + valuesSuffix(p.measureList(field)));
    }

    // A blank start value is written as 0. Any other value is written untrimmed, exactly as it is
    // held.
    put(QStringLiteral("N,") + (isBlank(p.autonumberStart) ? QStringLiteral("0") : p.autonumberStart));

    for (const QByteArray &w : wordLines)
        appendLine(out, w);
    return out;
}

ProgramWriteResult WriteProgramFile(const QString &path, const CaliperProgram &program, Language language,
                                    const QString &wordDirectory, ProgramFileRole role)
{
    const bool user = role == ProgramFileRole::UserProgram;
    // The word lines are built before anything is written, so a missing word file stops the save
    // and leaves the existing file untouched.
    const WordLinesResult words = buildWordLines(wordDirectory, language);
    if (!words.ok())
        return {ProgramWriteResult::Error::WordFile, words.missingFile,
                Failure(user ? Msg::WordFileMissing : Msg::WordFileMissingNotSaved,
                        {QDir::toNativeSeparators(words.missingFile)})};
    const SaveOutcome saved = saveFileAtomically(path, programFileBytes(program, language, words.lines));
    // The role only chooses the wording. The user's own program gets CannotWrite with the path and
    // the system error, and other files get the generic save failure.
    if (!saved)
        return {ProgramWriteResult::Error::Write, saved.error,
                user ? Failure(Msg::CannotWrite, {QDir::toNativeSeparators(path), saved.error})
                     : fileSaveFailure(path, saved.error)};
    return {};
}

namespace {

// Reads the values of a line into a list: one slot per field, empty fields
// leaving their slot empty. Returns false when the line holds more values
// than the list has slots.
bool readValues(const QString &line, int &pos, ValueList &list)
{
    // slot counts every field, empty ones included, so a value keeps its position on the line. The
    // do-while reads at least one field, even from an empty rest of the line. Running out of slots
    // only fails for a non-blank value: 22 fields whose 21st and 22nd are empty still return true.
    // The rest of the line is read to its end either way.
    int slot = 0;
    bool fits = true;
    do {
        const QString v = SplitNextField(line, pos, u',');
        if (!isBlank(v)) {
            if (slot < kValueSlotCount)
                list[slot] = slotText(v);
            else
                fits = false;
        }
        ++slot;
    } while (pos <= line.size());
    return fits;
}

bool toInt16(double value, qint16 *out)
{
    // The value is rounded half to even before the range check, so 32767.5 rounds to 32768 and is
    // rejected.
    const double r = roundHalfEven(value);
    if (r < std::numeric_limits<qint16>::min() || r > std::numeric_limits<qint16>::max())
        return false;
    *out = static_cast<qint16>(r);
    return true;
}

QString numberText(double value)
{
    // Up to 15 significant digits, with no trailing zeros, so 12.0 gives "12".
    return QString::number(value, 'g', 15);
}

} // namespace

ProgramReadResult parseProgramFile(const QByteArray &bytes, Language language, const QString &gpsCaption)
{
    ProgramReadResult result;
    CaliperProgram &p = result.program;
    const CodePage cp = codePageForLanguage(language);
    // Each line kind fills the next free slot of its own sequence: T lines rows 0-19, E lines rows
    // 20-24, and M lines fields 1-30.
    int nextHeader = 0;
    int nextLot = kFirstLotRow;
    int nextMeasure = 1;
    int &fileVersion = result.fileVersion;
    int lineNumber = 0;
    // Returns the program as far as it was read. Rows and fields from the failing line may already
    // be partly set.
    auto stop = [&]() {
        result.status = ProgramReadResult::Status::Partial;
        result.stoppedAtLine = lineNumber;
        return result;
    };

    const QList<QByteArray> lines = splitTextLines(bytes);
    for (const QByteArray &raw : lines) {
        // Counted before the empty-line skip, so stoppedAtLine is the line's real position in the
        // file.
        ++lineNumber;
        const QString line = decodeText(raw, cp);
        // Lines whose first character is none of V, T, E, M or N fall through every branch and are
        // ignored, word lines among them.
        if (line.isEmpty())
            continue;
        int pos = 1;
        // Reads and drops the first field, the kind letter, so next() starts at the second field.
        SplitNextField(line, pos, u',');
        auto next = [&]() { return SplitNextField(line, pos, u','); };
        const QChar kind = line[0];
        if (kind == u'V') {
            qint16 lock = 0;
            // Only whether the version is above 0 matters to the reader, so
            // a number beyond the int range counts as its nearest end.
            fileVersion = int(std::clamp(roundHalfEven(readNumber(next())), double(std::numeric_limits<int>::min()),
                                         double(std::numeric_limits<int>::max())));
            p.programName = next();
            p.programDescription = next();
            // A lock flag outside the qint16 range stops the read; the name and description stay
            // set.
            if (!toInt16(readNumber(next()), &lock))
                return stop();
            p.lockFlag = lock;
            // The id is stored as its number's text, not as the file's text.
            p.programId = numberText(readNumber(next()));
            p.programTypeCode = next();
            // Skips the fixed "0000" field.
            next();
            p.allowedCalculations = next();
        } else if (kind == u'T' || kind == u'E') {
            const bool lot = kind == u'E';
            const int row = lot ? nextLot : nextHeader;
            // A 21st T line or a 6th E line has no row left and stops the read.
            if (row >= (lot ? kHeaderRowCount : kFirstLotRow))
                return stop();
            const QString name = next();
            const double code = roundHalfEven(readNumber(next()));
            // Bounding the code first keeps the int conversion in range.
            if (code < -1 || code > 1000)
                return stop();
            const TypeFromCode type = headerTypeFromCode(row, int(code));
            // Rejects a code that maps to a type the row does not have.
            if (type.typeIndex >= headerTypeCount(row))
                return stop();
            HeaderField &h = p.headers[row];
            h.name = name;
            // The type is chosen before length, decimals and values are read. This way its
            // emptying of the list cannot wipe the file's values, and the file's length and
            // decimals replace whatever the type set.
            chooseHeaderType(p, row, type.typeIndex);
            if (type.gpsKind >= 0)
                h.gpsKind = QString::number(type.gpsKind);
            h.length = next();
            h.decimals = next();
            // Files whose version is not above 0 have one unused field fewer before the values. A
            // file with no V line before its rows counts as version 0.
            for (int i = 0; i < (fileVersion > 0 ? 6 : 5); ++i)
                next();
            if (!readValues(line, pos, p.headerList(row)))
                return stop();
            (lot ? nextLot : nextHeader)++;
        } else if (kind == u'M') {
            if (nextMeasure > kMeasureFieldCount)
                return stop();
            const int field = nextMeasure;
            MeasureField &m = p.measure(field);
            m.name = next();
            const double code = roundHalfEven(readNumber(next()));
            // Bounding the code first keeps the int conversion in range.
            if (code < -1 || code > 61)
                return stop();
            const TypeFromCode type = measureTypeFromCode(int(code));
            // Type and GPS kind are set before SetupMeasureColumn, which prepares the column for
            // them. The properties read afterwards then overwrite its presets, while its removal
            // of a name equal to gpsCaption still applies to the name read just before.
            m.type = type.typeIndex;
            if (type.gpsKind >= 0)
                p.gpsKind(field) = type.gpsKind;
            SetupMeasureColumn(p, field, gpsCaption);
            m.length = next();
            m.decimals = next();
            m.minValue = next();
            m.maxValue = next();
            m.step = next();
            m.unit = next();
            m.defaultValue = next();
            // Only files whose version is above 0 hold a sample frequency field.
            if (fileVersion > 0)
                m.sampleFrequency = next();
            m.askIf = next();
            if (!readValues(line, pos, p.measureList(field)))
                return stop();
            ++nextMeasure;
        } else if (kind == u'N') {
            p.autonumberStart = next();
        }
    }
    // Complete only when every line was applied.
    return result;
}

ProgramReadResult ReadProgramFile(const QString &path, Language language, const QString &gpsCaption,
                                  ProgramFileRole role)
{
    const bool user = role == ProgramFileRole::UserProgram;
    const QString shownPath = QDir::toNativeSeparators(path);
    const ReadOutcome read = readWholeFile(path);
    if (!read) {
        // A file that cannot be read gives the empty NewProgram with no fields read.
        ProgramReadResult r;
        r.status = ProgramReadResult::Status::CannotOpen;
        r.m_failure = Failure(user ? Msg::CannotRead : Msg::ProgramFileUnreadable, {shownPath});
        return r;
    }
    ProgramReadResult r = parseProgramFile(read.bytes, language, gpsCaption);
    // A partial read keeps the program read so far and gives the line number in the failure.
    if (r.status == ProgramReadResult::Status::Partial)
        r.m_failure =
            Failure(user ? Msg::ReadPartly : Msg::ProgramFileReadPartly, {shownPath, QString::number(r.stoppedAtLine)});
    return r;
}

} // namespace tablovane
