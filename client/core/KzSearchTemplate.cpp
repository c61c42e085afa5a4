/*
 * Turns saved search conditions into parameters for the where-builder, and holds the rules by
 * which the search panel writes and reads the same texts. A template is cut into blocks of four
 * lines (comparison, field, value, type), and each block is then checked and converted by its
 * type. Day expressions are matched against fixed forms, and only the column or the day found in
 * them is carried on. A block that cannot be read raises KzError with its number. The panel
 * functions further down write the forms that the conversion recognises, so both sides must change
 * together.
 */
#include "client/core/KzSearchTemplate.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

#include "client/core/KzSearchPeriods.h"
#include "client/core/KzUiText.h"
#include "common/sql/KzSqlLexer.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/types/KzWallClock.h"
#include "common/util/KzDateUtils.h"

namespace {

constexpr int kLinesPerBlock = 4;

// Raised for block `block` (0-based); the caller shows the message.
[[noreturn]] void refuseBlock(int block)
{
    throw KzError(kzUiText(QStringLiteral("KzSearchTemplate_ConvertError")).arg(block + 1));
}

// Blanks around the number are allowed; an empty text fails like any other text that is no int.
bool readInteger(const QString &line, int *value)
{
    bool ok = false;
    *value = line.trimmed().toInt(&ok);
    return ok;
}

// The comparison a block asks for, written around the field as the
// where-builder reads parameter names.
QString parameterName(int operate, const QString &field)
{
    // "Price" with OtGreaterthan becomes "Price>", with OtLike "%Price%"; an unknown comparison
    // number leaves the bare field.
    switch (operate) {
    case OtAmount: return field + QLatin1Char('=');
    case OtNotAmount: return field + QLatin1String("<>");
    case OtGreaterthan: return field + QLatin1Char('>');
    case OtLessthan: return field + QLatin1Char('<');
    case OtLike: return QLatin1Char('%') + field + QLatin1Char('%');
    default: return field;
    }
}

bool hasMarker(const QString &value)
{
    return value.startsWith(QLatin1String(RawValueMarker));
}

// A fixed date as the search panel wrote it: yyyy-mm-dd (optionally with a
// time), or, in rows written against a Jet database, the marker followed by
// CDate('yyyy-m-d').
bool readFixedDate(const QString &value, QDateTime *date, bool jetDayField = false)
{
    QString text = value.trimmed();
    if (hasMarker(text)) {
        static const QRegularExpression cdate(QStringLiteral("^\\s*cdate\\s*\\(\\s*'([^']*)'\\s*\\)\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
        // Against the Jet day form the value also closes the field's iif.
        static const QRegularExpression closing(QStringLiteral("^\\s*cdate\\s*\\(\\s*'([^']*)'\\s*\\)\\s*\\)\\s*$"),
                                                QRegularExpression::CaseInsensitiveOption);
        // The patterns begin at cdate, so the marker is cut off first. Only the quoted day is used
        // afterwards; the expression around it is dropped.
        const QString expression = text.mid(int(qstrlen(RawValueMarker)));
        const QRegularExpressionMatch m = (jetDayField ? closing : cdate).match(expression);
        if (!m.hasMatch())
            return false;
        text = m.captured(1).trimmed();
    }
    if (TryParseDate(text, *date))
        return true;
    static const QString withTime[] = {QStringLiteral("yyyy-M-d H:m:s"), QStringLiteral("yyyy-M-d H:m"),
                                       QStringLiteral("yyyy/M/d H:m:s"), QStringLiteral("yyyy/M/d H:m")};
    // Reached only when TryParseDate refuses the text; the first format that gives a valid date
    // wins.
    for (const QString &format : withTime) {
        *date = kzParseWallClock(text, format);
        if (date->isValid())
            return true;
    }
    return false;
}

// A typed number, with or without the marker the search panel puts before it.
bool readNumber(const QString &value, QVariant *number)
{
    const QString text = (hasMarker(value) ? value.mid(int(qstrlen(RawValueMarker))) : value).trimmed();
    // At most 18 digits, so toLongLong cannot overflow. A longer whole number matches the decimal
    // pattern instead and becomes a double, with a double's precision.
    static const QRegularExpression integer(QStringLiteral("^-?[0-9]{1,18}$"));
    static const QRegularExpression decimal(QStringLiteral("^-?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][-+]?[0-9]+)?$"));
    if (integer.match(text).hasMatch()) {
        *number = text.toLongLong();
        return true;
    }
    if (!decimal.match(text).hasMatch())
        return false;
    bool ok = false;
    const double d = text.toDouble(&ok);
    // The pattern lets "1e999" through, which is beyond the range of a double and is refused here.
    if (!ok || !std::isfinite(d))
        return false;
    *number = d;
    return true;
}

// The parentheses form a capture group, so each place this is put into a pattern yields the name
// found there.
constexpr char kIdentifier[] = "([A-Za-z_][A-Za-z0-9_]*)";

// The column of a field that compares a date column by its day in one of the
// forms the search panel writes (SQL Server's two, Jet's), and which one.
enum class DayForm { None, SqlServer, Jet };
// The patterns are anchored at both ends and allow only an identifier in the column's place, so a
// field with anything before, after or inside the form gives None. Letter case and extra blanks do
// not matter.
DayForm dayFormColumn(const QString &field, QString *column)
{
    const QString id = QString::fromLatin1(kIdentifier);
    static const QRegularExpression convert(
        QStringLiteral("^\\s*cast\\s*\\(\\s*convert\\s*\\(\\s*char\\s*\\(\\s*10\\s*\\)\\s*,\\s*%1\\s*,\\s*120\\s*\\)"
                       "\\s*as\\s+datetime\\s*\\)\\s*$")
            .arg(id),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression castCast(QStringLiteral("^\\s*cast\\s*\\(\\s*cast\\s*\\(\\s*%1\\s+as\\s+char\\s*\\("
                                                            "\\s*10\\s*\\)\\s*\\)\\s*as\\s+datetime\\s*\\)\\s*$")
                                                 .arg(id),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression jet(
        QStringLiteral("^\\s*iif\\s*\\(\\s*%1\\s+is\\s+null\\s*,\\s*0\\s*,\\s*cdate\\s*\\(\\s*format\\s*\\(\\s*%1\\s*,"
                       "\\s*'yyyy-mm-dd'\\s*\\)\\s*\\)\\s*$")
            .arg(id),
        QRegularExpression::CaseInsensitiveOption);
    for (const QRegularExpression *form : {&convert, &castCast}) {
        const QRegularExpressionMatch m = form->match(field);
        if (m.hasMatch()) {
            *column = m.captured(1);
            return DayForm::SqlServer;
        }
    }
    const QRegularExpressionMatch m = jet.match(field);
    // The Jet form names its column twice. An expression that tests one column for null and
    // formats another is not a day form of either.
    if (m.hasMatch() && m.captured(1).compare(m.captured(2), Qt::CaseInsensitive) == 0) {
        *column = m.captured(1);
        return DayForm::Jet;
    }
    return DayForm::None;
}

} // namespace

// Returns kzSearchTemplateBlockCount blocks whatever the length of the text: lines past its end
// read as empty, which later means a block without a condition, and lines after the last block are
// ignored.
QList<KzSearchTemplateBlock> kzSearchTemplateBlocks(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // Dropping the carriage return lets texts with CRLF and with bare LF line ends read alike.
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    const auto line = [&lines](int i) { return i < lines.size() ? lines.at(i) : QString(); };
    QList<KzSearchTemplateBlock> blocks;
    for (int b = 0; b < kzSearchTemplateBlockCount; ++b) {
        const int first = b * kLinesPerBlock;
        blocks.append({line(first), line(first + 1), line(first + 2), line(first + 3)});
    }
    return blocks;
}

QString kzSearchTemplateText(const QList<KzSearchTemplateBlock> &blocks)
{
    QStringList lines;
    for (int b = 0; b < kzSearchTemplateBlockCount; ++b) {
        const KzSearchTemplateBlock block = b < blocks.size() ? blocks.at(b) : KzSearchTemplateBlock{};
        lines << block.operate << block.field << block.value << block.type;
    }
    return lines.join(QLatin1String("\r\n"));
}

KzWhereParams kzSearchTemplateWhereParams(const QString &text, const QDate &serverDate)
{
    return kzSearchConditionWhereParams(kzSearchTemplateBlocks(text), serverDate);
}

// A block adds no parameter, one, or two for a relative period. A refused block throws, so the
// caller gets the conditions of all blocks or none.
KzWhereParams kzSearchConditionWhereParams(const QList<KzSearchTemplateBlock> &blocks, const QDate &serverDate)
{
    KzWhereParams out;
    for (int b = 0; b < blocks.size(); ++b) {
        const KzSearchTemplateBlock &block = blocks.at(b);
        // The order of these checks decides what is an error. A blank comparison drops the block
        // unread; a comparison that is no number is refused even when the value is empty; an empty
        // value drops the block before its type and field are looked at.
        if (block.operate.trimmed().isEmpty())
            continue;
        int operate = 0, type = 0;
        if (!readInteger(block.operate, &operate))
            refuseBlock(b);
        if (block.value.isEmpty())
            continue;
        if (!readInteger(block.type, &type))
            refuseBlock(b);
        // A plain column, or a date column in a day form, which the
        // where-builder compares by the day in the database's own way.
        QString column;
        const DayForm dayForm = dayFormColumn(block.field, &column);
        // The field goes into the parameter's name, not its value, so nothing but a plain
        // identifier or a recognised day form may pass.
        if (dayForm == DayForm::None && !KzSqlLexer::isPlainIdentifier(block.field, false))
            refuseBlock(b);
        // "cast(convert(char(10),D,120) as datetime)" goes on as "date(D)".
        const QString field = dayForm == DayForm::None ? block.field : QStringLiteral("date(%1)").arg(column);
        const QString &value = block.value;

        switch (type) {
        case SctDate: {
            if (value.contains(QLatin1String(kzSearchTemplateRelativeDate))) {
                // A relative period is a range whatever the comparison says.
                int period = 0;
                // The period index is the second piece between commas; a value without a comma
                // gives an empty piece and is refused.
                if (!readInteger(value.section(QLatin1Char(','), 1, 1), &period))
                    refuseBlock(b);
                KzDayRange range;
                // An index without a period, such as 0, or an invalid server date adds no
                // condition and does not refuse the block.
                if (!kzSearchPeriodRange(period, serverDate, &range))
                    break;
                // On Thursday 16 May 2024 period 3 gives 6 to 12 May. A plain column is compared
                // up to 12 May 23:59:59.999 to take in rows stamped during that day; a day form is
                // compared by whole days, so its upper bound is the start of 12 May.
                out.add(field + QLatin1String(">="), kzDayStart(range.first));
                out.add(field + QLatin1String("<="),
                        dayForm == DayForm::None ? kzDayEnd(range.last) : kzDayStart(range.last));
                break;
            }
            QDateTime date;
            if (!readFixedDate(value, &date, dayForm == DayForm::Jet))
                refuseBlock(b);
            out.add(parameterName(operate, field), date);
            break;
        }
        // Only the exact text "True" counts as true; any other text, "true" included, is false.
        case SctBoolean: out.add(parameterName(operate, field), value == QLatin1String("True")); break;
        case SctImageState:
        case SctImageColor: {
            int number = 0;
            if (!readInteger(value, &number))
                refuseBlock(b);
            out.add(parameterName(operate, field), number);
            break;
        }
        case SctNumber: {
            QVariant number;
            if (!readNumber(value, &number))
                refuseBlock(b);
            out.add(parameterName(operate, field), number);
            break;
        }
        case SctMemo:
        case SctString:
        case SctSelect:
            // a text is only ever compared as a text: a marked one would be SQL
            if (hasMarker(value))
                refuseBlock(b);
            out.add(parameterName(operate, field), value);
            break;
        default:
            // SctNull and unknown types: a null value, an is-null test
            out.add(parameterName(operate, field), kzNull());
            break;
        }
    }
    return out;
}

// ------------------------------------------------ the search panel's rules

QString kzOperateText(TOperateType operate)
{
    switch (operate) {
    case OtAmount: return kzUiText(QStringLiteral("KzSearchPanel_OtAmount"));
    case OtNotAmount: return kzUiText(QStringLiteral("KzSearchPanel_OtNotAmount"));
    case OtGreaterthan: return kzUiText(QStringLiteral("KzSearchPanel_OtGreaterthan"));
    case OtLessthan: return kzUiText(QStringLiteral("KzSearchPanel_OtLessthan"));
    // OtLike leaves the switch, so a value without a case of its own gets the same caption.
    case OtLike: break;
    }
    return kzUiText(QStringLiteral("KzSearchPanel_OtLike"));
}

TOperateType kzOperateTypeOfText(const QString &text)
{
    // The texts are compared with the captions kzOperateText gives now. A text that matches none
    // of the four yields OtLike, so an unknown caption is not reported.
    for (TOperateType t : {OtAmount, OtNotAmount, OtGreaterthan, OtLessthan})
        if (text == kzOperateText(t))
            return t;
    return OtLike;
}

QList<TOperateType> kzOperateTypes(TSearchConditionType type)
{
    switch (type) {
    case SctMemo: return {OtLike};
    case SctString:
    case SctSelect: return {OtAmount, OtNotAmount, OtLike};
    case SctDate:
    case SctNumber: return {OtAmount, OtNotAmount, OtGreaterthan, OtLessthan};
    case SctBoolean: return {OtAmount};
    case SctImageState:
    case SctImageColor: return {OtAmount, OtNotAmount};
    // No comparison fits this type, so callers must be ready for an empty list.
    case SctNull: break;
    }
    return {};
}

QString kzSearchFieldExpression(const QString &column, TSearchConditionType type, bool jet)
{
    if (type != SctDate)
        return column;
    // One parenthesis is left open on purpose: the iif is closed by the value that
    // kzSearchDateValue writes for Jet.
    if (jet)
        return QStringLiteral("iif(%1 is null,0,CDate(format(%1,'yyyy-mm-dd'))").arg(column);
    // Style 120 begins with yyyy-mm-dd, so cutting it to ten characters drops the time of day.
    return QStringLiteral("cast(convert(char(10),%1,120) as datetime)").arg(column);
}

// Undoes kzSearchFieldExpression by exact text and position, with less tolerance than
// dayFormColumn; an expression in no known form comes back unchanged, as a plain column does.
QString kzSearchFieldColumn(const QString &expression, bool jet)
{
    if (jet) {
        static const QLatin1String marker(" is null,0,CDate");
        const qsizetype at = expression.indexOf(marker);
        // "iif(" is 4 characters long. In "iif(D is null,0,CDate(..." the marker is found at 5, so
        // one character from position 4 gives D.
        return at >= 4 ? expression.mid(4, at - 4) : expression;
    }
    static const QLatin1String older(" as char(10)) as datetime");
    const qsizetype at = expression.indexOf(older);
    // 10 is the length of "cast(cast(", which stands before the column in this form.
    if (at >= 10)
        return expression.mid(10, at - 10);
    const QStringList pieces = expression.split(QLatin1Char(','));
    // "cast(convert(char(10),D,120) as datetime)" has two commas; the middle one of its three
    // pieces is the column.
    return pieces.size() == 3 ? pieces.at(1) : expression;
}

QString kzSearchDateValue(const QDate &day, bool jet)
{
    const QString text = day.toString(QStringLiteral("yyyy-MM-dd"));
    if (!jet)
        return text;
    // The second closing parenthesis ends the iif left open by the Jet field expression;
    // readFixedDate requires it for that form.
    return QString::fromLatin1(RawValueMarker) + QStringLiteral("CDate('%1'))").arg(text);
}

QDate kzSearchDateOfValue(const QString &value, bool jet)
{
    const auto plain = [&value] {
        QDateTime date;
        return !hasMarker(value) && TryParseDate(value.trimmed(), date) ? date.date() : QDate();
    };
    // The stored Jet value: the marker, CDate(' and the day, then ')).
    const auto jetForm = [&value] {
        static const QRegularExpression form(QStringLiteral("^CDate\\('([^']*)'\\)\\)$"));
        if (!hasMarker(value))
            return QDate();
        const QRegularExpressionMatch m = form.match(value.mid(int(qstrlen(RawValueMarker))));
        return m.hasMatch() ? QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd")) : QDate();
    };
    const QDate first = jet ? jetForm() : plain();
    // A value saved for the other kind of database is still read. One form needs the marker and
    // the other forbids it, so at most one can succeed; when neither does, the date is invalid.
    return first.isValid() ? first : (jet ? plain() : jetForm());
}

QString kzSearchNumberValue(const QString &typed)
{
    if (typed.isEmpty())
        return QString();
    bool ok = false;
    const double number = typed.toDouble(&ok);
    if (typed == QLatin1String(".") || !ok || !std::isfinite(number))
        throw KzError(kzUiText(QStringLiteral("KzSearchPanel_InvalidNumber")));
    // The text is stored as typed, not reformatted from the double, so "1.50" keeps its digits.
    return QString::fromLatin1(RawValueMarker) + typed;
}

QString kzSearchNumberText(const QString &value)
{
    return hasMarker(value) ? value.mid(int(qstrlen(RawValueMarker))) : value;
}

// Both texts are written only on success and hold days without a time; the end is the last day
// itself, not the day after.
bool kzSearchPeriodValues(int period, const QDate &reference, bool jet, QString *start, QString *end)
{
    KzDayRange range;
    if (!kzSearchPeriodRange(period, reference, &range))
        return false;
    *start = kzSearchDateValue(range.first, jet);
    *end = kzSearchDateValue(range.last, jet);
    return true;
}
