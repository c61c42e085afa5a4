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
bool readFixedDate(const QString &value, QDateTime *date)
{
    QString text = value.trimmed();
    if (hasMarker(text)) {
        static const QRegularExpression cdate(QStringLiteral("^\\s*cdate\\s*\\(\\s*'([^']*)'\\s*\\)\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = cdate.match(text.mid(int(qstrlen(RawValueMarker))));
        if (!m.hasMatch())
            return false;
        text = m.captured(1).trimmed();
    }
    if (TryParseDate(text, *date))
        return true;
    static const QString withTime[] = {QStringLiteral("yyyy-M-d H:m:s"), QStringLiteral("yyyy-M-d H:m"),
                                       QStringLiteral("yyyy/M/d H:m:s"), QStringLiteral("yyyy/M/d H:m")};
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
    if (!ok || !std::isfinite(d))
        return false;
    *number = d;
    return true;
}

} // namespace

QList<KzSearchTemplateBlock> kzSearchTemplateBlocks(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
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
    KzWhereParams out;
    const QList<KzSearchTemplateBlock> blocks = kzSearchTemplateBlocks(text);
    for (int b = 0; b < blocks.size(); ++b) {
        const KzSearchTemplateBlock &block = blocks.at(b);
        if (block.operate.trimmed().isEmpty())
            continue;
        int operate = 0, type = 0;
        if (!readInteger(block.operate, &operate))
            refuseBlock(b);
        if (block.value.isEmpty())
            continue;
        if (!readInteger(block.type, &type) || !KzSqlLexer::isPlainIdentifier(block.field, false))
            refuseBlock(b);
        const QString &field = block.field;
        const QString &value = block.value;

        switch (type) {
        case SctDate: {
            if (value.contains(QLatin1String(kzSearchTemplateRelativeDate))) {
                // A relative period is a range whatever the comparison says.
                int period = 0;
                if (!readInteger(value.section(QLatin1Char(','), 1, 1), &period))
                    refuseBlock(b);
                KzDayRange range;
                if (!kzSearchPeriodRange(period, serverDate, &range))
                    break;
                out.add(field + QLatin1String(">="), kzDayStart(range.first));
                out.add(field + QLatin1String("<="), kzDayEnd(range.last));
                break;
            }
            QDateTime date;
            if (!readFixedDate(value, &date))
                refuseBlock(b);
            out.add(parameterName(operate, field), date);
            break;
        }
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
