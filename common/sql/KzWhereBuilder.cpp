#include "common/sql/KzWhereBuilder.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QStringView>
#include <QVarLengthArray>

#include "common/sql/KzCatalogue.h"
#include "common/sql/KzRawExpression.h"
#include "common/sql/KzSqlLexer.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"
#include "common/types/KzVariant.h"
#include "common/types/KzWallClock.h"

namespace {

constexpr qsizetype kMarkerLength = 38;
constexpr quint16 kSingleByteText = 256; // the single-byte text kind of the wire

[[noreturn]] void refuse(const QString &message)
{
    throw KzError(message);
}

bool isNumberCode(quint16 code)
{
    return (code >= OleType::I2 && code <= OleType::Currency) || (code >= OleType::I1 && code <= OleType::I8);
}

bool isIntegerCode(quint16 code)
{
    return code == OleType::I2 || code == OleType::I4 || (code >= OleType::I1 && code <= OleType::I8);
}

bool isTextCode(quint16 code)
{
    return code == OleType::BStr || code == kSingleByteText;
}

// Numbers travel to the engine as qint64, double or KzMoney only.
QVariant numberBind(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Float:
    case QMetaType::Double: return value.toDouble();
    default: break;
    }
    if (value.typeId() == qMetaTypeId<KzMoney>())
        return value;
    return QVariant(value.toLongLong());
}

QString plainNumberText(const QVariant &value)
{
    if (value.typeId() == qMetaTypeId<KzMoney>())
        return value.value<KzMoney>().toString();
    if (value.typeId() == QMetaType::Float || value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return QString::number(value.toLongLong());
}

// Dates go into the SQL as 'yyyy-MM-dd HH:mm:ss' text on both databases;
// compared with the day of a column (`dayOnly`) as 'yyyy-MM-dd'. The text is
// the wall clock of the value (KzWallClock.h), also on a day whose local
// midnight does not exist.
QString dateText(const QVariant &value, const QString &paramName, bool dayOnly = false)
{
    QDateTime dt;
    if (value.typeId() == QMetaType::QDate)
        dt = kzWallClock(value.toDate());
    else
        dt = kzWallClock(value.toDateTime());
    if (!dt.isValid())
        refuse(QStringLiteral("参数 %1 的日期值无效").arg(paramName));
    return dt.toString(dayOnly ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A number written into the SQL itself. A negative one goes in brackets, so
// that a template's "x-&N" can never turn into the comment "x--1".
QString numberLiteral(const QString &text)
{
    return text.startsWith(QLatin1Char('-')) ? QLatin1Char('(') + text + QLatin1Char(')') : text;
}

const QString &identifierPattern()
{
    static const QString id = QStringLiteral("([A-Za-z_][A-Za-z0-9_]*(?:\\.[A-Za-z_][A-Za-z0-9_]*)?)");
    return id;
}

// The column a parameter name compares. Besides a plain (qualified) column
// name, clients compare dates by their day and write that the way the
// database they think of does: date(F), F::date, SQL Server's
// cast(convert(char(10),F,120) as datetime) (or the older
// cast(cast(F as char(10)) as datetime)) and Jet's
// iif(F is null,0,CDate(format(F,'yyyy-mm-dd')), whose bracket the value
// closes. Each becomes the day function of the database in use.
struct FieldRef
{
    QString column;
    bool byDay = false;
    bool opensBracket = false; // the Jet form: the value brings one more ")"
};

bool parseFieldRef(const QString &field, FieldRef *ref)
{
    if (KzSqlLexer::isPlainIdentifier(field, true)) {
        ref->column = field;
        return true;
    }
    struct Form
    {
        QRegularExpression pattern;
        bool opensBracket;
    };
    const QString &id = identifierPattern();
    const auto form = [](const QString &body, bool opens) {
        return Form{QRegularExpression(QLatin1String("^\\s*") + body + QLatin1String("\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption),
                    opens};
    };
    static const Form forms[] = {
        form(QStringLiteral("date\\s*\\(\\s*%1\\s*\\)").arg(id), false),
        form(QStringLiteral("%1\\s*::\\s*date").arg(id), false),
        form(QStringLiteral("cast\\s*\\(\\s*convert\\s*\\(\\s*char\\s*\\(\\s*10\\s*\\)\\s*,\\s*%1\\s*,\\s*120\\s*\\)"
                            "\\s+as\\s+datetime\\s*\\)")
                 .arg(id),
             false),
        form(QStringLiteral("cast\\s*\\(\\s*cast\\s*\\(\\s*%1\\s+as\\s+char\\s*\\(\\s*10\\s*\\)\\s*\\)"
                            "\\s+as\\s+datetime\\s*\\)")
                 .arg(id),
             false),
        form(QStringLiteral("iif\\s*\\(\\s*%1\\s+is\\s+null\\s*,\\s*0\\s*,\\s*cdate\\s*\\(\\s*format\\s*\\(\\s*\\1\\s*,"
                            "\\s*'yyyy-mm-dd'\\s*\\)\\s*\\)")
                 .arg(id),
             true),
    };
    for (const Form &f : forms) {
        const QRegularExpressionMatch m = f.pattern.match(field);
        if (m.hasMatch()) {
            ref->column = m.captured(1);
            ref->byDay = true;
            ref->opensBracket = f.opensBracket;
            return true;
        }
    }
    return false;
}

QString fieldText(const FieldRef &ref, KzDialect dialect)
{
    if (!ref.byDay)
        return ref.column;
    return dialect == KzDialect::PostgreSQL ? ref.column + QLatin1String("::date")
                                            : QLatin1String("date(") + ref.column + QLatin1Char(')');
}

// Jet's CDate('2010-8-25'), the date value clients build for a Jet database,
// optionally followed by the ")" that closes a Jet day-field expression.
// Returns false when the text is not of that shape; refuses a date that
// does not exist.
bool parseJetDate(const QString &raw, const QString &paramName, QDateTime *date, bool *closing)
{
    static const QRegularExpression shape(QStringLiteral("^\\s*cdate\\s*\\(\\s*'([^']*)'\\s*\\)\\s*(\\)?)\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = shape.match(raw);
    if (!m.hasMatch())
        return false;
    const QString text = m.captured(1).trimmed();
    static const QString formats[] = {
        QStringLiteral("yyyy-M-d"),       QStringLiteral("yyyy/M/d"),     QStringLiteral("yyyy-M-d H:m:s"),
        QStringLiteral("yyyy/M/d H:m:s"), QStringLiteral("yyyy-M-d H:m"), QStringLiteral("yyyy/M/d H:m"),
    };
    for (const QString &format : formats) {
        const QDateTime dt = kzParseWallClock(text, format);
        if (dt.isValid()) {
            *date = dt;
            *closing = !m.captured(2).isEmpty();
            return true;
        }
    }
    refuse(QStringLiteral("参数 %1 的日期值无效").arg(paramName));
}

// PostgreSQL's like takes "\\" as its escape character, the original database
// did not: a backslash the user typed must match itself. Doubling it also keeps
// a quoted literal closed whatever standard_conforming_strings says.
QString literalBackslashes(QString text)
{
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
}

// PostgreSQL takes at most 65,535 parameters in one statement, so a list of
// values goes there as one bound array: its text form, {"a","b\"c",12}.
QString pgArrayLiteral(const QVariantList &items)
{
    QString out = QStringLiteral("{");
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        const QVariant &item = items.at(i);
        if (item.typeId() == QMetaType::QString) {
            QString text = item.toString();
            text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
            out += QLatin1Char('"') + text + QLatin1Char('"');
        } else {
            out += plainNumberText(numberBind(item));
        }
    }
    return out + QLatin1Char('}');
}

// SQLite reads a long list of parameters slowly (and caps their number): a
// long list goes there as one JSON array, read by json_each.
QString jsonArrayText(const QVariantList &items)
{
    QJsonArray array;
    for (const QVariant &item : items) {
        if (item.typeId() == QMetaType::QString) {
            array.append(item.toString());
        } else {
            const QVariant n = numberBind(item);
            if (n.typeId() == QMetaType::LongLong)
                array.append(n.toLongLong());
            else
                array.append(n.typeId() == QMetaType::Double ? n.toDouble() : n.value<KzMoney>().toDouble());
        }
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Lists from this length on are bound as one array on SQLite too. A
// quoted-list placeholder stands inside the template's "in (...)", where an
// array needs a subquery (and on PostgreSQL a type): shorter lists keep one
// parameter per value, which takes the compared column's type.
constexpr qsizetype kArrayListFrom = 1000;

class Binder
{
public:
    explicit Binder(KzDialect dialect) : m_dialect(dialect) {}

    QString bind(const QVariant &value)
    {
        m_binds.append(value);
        return KzSqlLexer::parameterMarker(m_dialect, m_binds.size());
    }
    KzDialect dialect() const { return m_dialect; }
    QVariantList &binds() { return m_binds; }

private:
    KzDialect m_dialect;
    QVariantList m_binds;
};

// The inside of "in (...)" for a long list: one bound array.
QString longListSubquery(const QVariantList &items, Binder &binder)
{
    if (binder.dialect() == KzDialect::PostgreSQL)
        return QLatin1String("select unnest(cast(") + binder.bind(pgArrayLiteral(items))
            + QLatin1String(" as text[]))");
    return QLatin1String("select value from json_each(") + binder.bind(jsonArrayText(items)) + QLatin1Char(')');
}

// One condition of the where clause; empty when the table gives none.
QString buildCondition(const QString &paramName, QVariant value, Binder &binder)
{
    const TWhereOperator op = GetOperator(paramName);
    FieldRef ref;
    if (!parseFieldRef(GetFieldName(paramName), &ref))
        refuse(QStringLiteral("参数名“%1”不是有效的字段名").arg(paramName));
    const QString field = fieldText(ref, binder.dialect());

    TParamValueKind kind = GetValueKind(value);
    switch (kind) {
    case vkBoolean: return field + (value.toBool() ? QLatin1String("<>0") : QLatin1String("=0"));
    case vkNull: return field + (op == woNotEqual ? QLatin1String(" is not null") : QLatin1String(" is null"));
    case vkRaw: {
        const QString raw = value.toString();
        QDateTime jetDate;
        bool closing = false;
        if (parseJetDate(raw, paramName, &jetDate, &closing)) {
            if (closing && !ref.opensBracket)
                refuse(QStringLiteral("参数“%1”的表达式不被接受").arg(paramName));
            value = jetDate; // the same date as a plain value, in this database's form
            kind = vkDate;
            break;
        }
        if (kzIsAcceptedRawExpression(raw))
            break;
        // the Jet day-field form leaves its bracket for the value to close
        if (ref.opensBracket && raw.trimmed().endsWith(QLatin1Char(')'))) {
            const QString inner = raw.trimmed().chopped(1);
            if (kzIsAcceptedRawExpression(inner)) {
                value = inner;
                break;
            }
        }
        refuse(QStringLiteral("参数“%1”的表达式不被接受").arg(paramName));
    }
    default: break;
    }

    const bool likeOp = op == woStartsWith || op == woEndsWith || op == woContains;
    if (likeOp) {
        if (kind != vkText)
            return QString();
        QString text = value.toString();
        QString pattern;
        if (binder.dialect() == KzDialect::PostgreSQL)
            text = literalBackslashes(text);
        if (op == woStartsWith)
            pattern = text + QLatin1Char('%');
        else if (op == woEndsWith)
            pattern = QLatin1Char('%') + text;
        else
            pattern = QLatin1Char('%') + text + QLatin1Char('%');
        const QLatin1String like =
            binder.dialect() == KzDialect::PostgreSQL ? QLatin1String(" ilike ") : QLatin1String(" like ");
        // A number or date column has no like on PostgreSQL: compare its
        // text, as SQLite does (a text column is its own text).
        const QString subject = binder.dialect() == KzDialect::PostgreSQL ? field + QLatin1String("::text") : field;
        return subject + like + binder.bind(pattern);
    }

    QString v;
    if (kind == vkRaw) {
        v = value.toString();
    } else if (kind == vkNumber) {
        v = binder.bind(numberBind(value));
    } else if (kind == vkDate) {
        v = binder.bind(dateText(value, paramName, ref.byDay));
    } else if (op == woIn) { // a text with "in": the caller's ready list
        QVariantList items;
        if (!KzSqlLexer::parseValueList(value.toString(), true, &items))
            refuse(QStringLiteral("参数“%1”的列表格式无效（应为 'a','b' 或数字列表）").arg(paramName));
        if (binder.dialect() == KzDialect::PostgreSQL)
            return field + QLatin1String(" = any(") + binder.bind(pgArrayLiteral(items)) + QLatin1Char(')');
        if (items.size() >= kArrayListFrom)
            return field + QLatin1String(" in (") + longListSubquery(items, binder) + QLatin1Char(')');
        QStringList markers;
        for (const QVariant &item : std::as_const(items))
            markers.append(binder.bind(item));
        return field + QLatin1String(" in (") + markers.join(QLatin1Char(',')) + QLatin1Char(')');
    } else {
        v = binder.bind(value.toString());
    }

    switch (op) {
    case woEqual: return field + QLatin1Char('=') + v;
    case woLessEqual: return field + QLatin1String(" <= ") + v;
    case woGreaterEqual: return field + QLatin1String(" >= ") + v;
    case woNotEqual: return field + QLatin1String(" <> ") + v;
    case woGreater: return field + QLatin1String(" > ") + v;
    case woLess: return field + QLatin1String(" < ") + v;
    case woIn: return field + QLatin1String(" in (") + v + QLatin1Char(')');
    default: return QString();
    }
}

// Conditions of parallel name/value lists joined by " and "; skipped names add nothing.
QString buildConditions(const QVariantList &params, const QVariantList &values, Binder &binder,
                        QLatin1String joiner = QLatin1String(" and "))
{
    QString clause;
    for (qsizetype i = 0; i < params.size(); ++i) {
        if (kzIsNull(params[i]))
            continue;
        const QString name = params[i].toString();
        if (i >= values.size())
            refuse(QStringLiteral("参数值个数少于参数名个数（缺少“%1”的值）").arg(name));
        const QString condition = buildCondition(name, values[i], binder);
        if (condition.isEmpty())
            continue;
        if (!clause.isEmpty())
            clause += joiner;
        clause += condition;
    }
    return clause;
}

QString doubledQuotes(QString text)
{
    return text.replace(QLatin1Char('\''), QLatin1String("''"));
}

// Splits like the string-list splitter: pieces untrimmed, an empty piece
// between two commas kept, a trailing comma adding nothing.
QStringList splitCustomNames(const QString &customParams)
{
    if (customParams.isEmpty())
        return {};
    QStringList pieces = customParams.split(QLatin1Char(','));
    if (pieces.size() > 1 && pieces.back().isEmpty())
        pieces.removeLast();
    return pieces;
}

[[noreturn]] void wrongValue(const QString &name, const QString &expected)
{
    refuse(QStringLiteral("自定义参数 %1 的值不符合要求（应为%2）").arg(name, expected));
}

QString renderPlaceholder(const QString &name, const KzPlaceholderSpec &spec, const QVariant &value, Binder &binder)
{
    const quint16 code = kzOleTypeOf(value);
    const auto wrong = [&name](const QString &expected) { wrongValue(name, expected); };
    switch (spec.kind) {
    case KzPlaceholderKind::QuotedLiteral: {
        if (code == OleType::Date)
            return binder.bind(dateText(value, name));
        QString content;
        if (!isTextCode(code) || !KzSqlLexer::parseQuotedLiteral(value.toString(), &content))
            wrong(QStringLiteral("一个带单引号的文字，如 'abc'"));
        return binder.bind(content);
    }
    case KzPlaceholderKind::QuotedList: {
        QVariantList items;
        if (!isTextCode(code) || !KzSqlLexer::parseValueList(value.toString(), false, &items))
            wrong(QStringLiteral("带单引号的文字列表，如 'a','b'"));
        if (items.size() >= kArrayListFrom)
            return longListSubquery(items, binder);
        QStringList markers;
        for (const QVariant &item : std::as_const(items))
            markers.append(binder.bind(item));
        return markers.join(QLatin1Char(','));
    }
    case KzPlaceholderKind::Integer: {
        if (isIntegerCode(code))
            return numberLiteral(QString::number(value.toLongLong()));
        if (isTextCode(code)) {
            const QString text = value.toString();
            bool ok = false;
            const qint64 number = text.toLongLong(&ok);
            const bool digitsOnly = !text.isEmpty()
                && std::all_of(text.begin() + (text.startsWith(QLatin1Char('-')) ? 1 : 0), text.end(),
                               [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; });
            if (ok && digitsOnly)
                return numberLiteral(QString::number(number));
        }
        wrongValue(name, QStringLiteral("整数"));
    }
    case KzPlaceholderKind::Identifier: {
        if (isTextCode(code)) {
            const QString text = value.toString();
            for (const QString &choice : spec.choices)
                if (text.compare(choice, Qt::CaseInsensitive) == 0)
                    return choice;
        }
        wrongValue(name, spec.choices.join(QLatin1String("、")) + QStringLiteral(" 之一"));
    }
    case KzPlaceholderKind::LikePattern: {
        if (code == OleType::Null || code == OleType::Empty)
            return QString();
        if (isNumberCode(code))
            return plainNumberText(value);
        if (code == OleType::Date)
            return dateText(value, name);
        if (!isTextCode(code) || value.toString().contains(QChar(0)))
            wrong(QStringLiteral("文字"));
        const QString text = value.toString();
        return doubledQuotes(binder.dialect() == KzDialect::PostgreSQL ? literalBackslashes(text) : text);
    }
    case KzPlaceholderKind::LikeText: {
        // What the user typed is searched for as it is: the like wildcards
        // and the escape character itself are escaped, and the template
        // names '\' as the escape character on both databases.
        if (code == OleType::Null || code == OleType::Empty)
            return QString();
        QString text;
        if (isNumberCode(code))
            text = plainNumberText(value);
        else if (code == OleType::Date)
            text = dateText(value, name);
        else if (isTextCode(code) && !value.toString().contains(QChar(0)))
            text = value.toString();
        else
            wrong(QStringLiteral("文字"));
        QString escaped;
        escaped.reserve(text.size() + 8);
        for (const QChar c : std::as_const(text)) {
            if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
                escaped += QLatin1Char('\\');
            escaped += c;
        }
        return doubledQuotes(escaped);
    }
    case KzPlaceholderKind::WhereFragment: {
        if (code == OleType::Null || code == OleType::Empty)
            return QStringLiteral("(1=1)");
        // [names, values] joins the conditions with "and"; [names, values, "or"]
        // with "or" (and a third item "and" says so outright).
        const QVariantList parts = value.toList();
        const bool shapeOk = value.typeId() == QMetaType::QVariantList && (parts.size() == 2 || parts.size() == 3)
            && parts[0].typeId() == QMetaType::QVariantList && parts[1].typeId() == QMetaType::QVariantList;
        const QString join = shapeOk && parts.size() == 3 && isTextCode(kzOleTypeOf(parts[2]))
            ? parts[2].toString().toLower()
            : QStringLiteral("and");
        if (!shapeOk || (join != QLatin1String("and") && join != QLatin1String("or")))
            wrong(QStringLiteral("字段名列表与值列表两项（可加第三项 \"or\"）"));
        const QString clause =
            buildConditions(parts[0].toList(), parts[1].toList(), binder,
                            join == QLatin1String("or") ? QLatin1String(" or ") : QLatin1String(" and "));
        return QLatin1Char('(') + (clause.isEmpty() ? QStringLiteral("1=1") : clause) + QLatin1Char(')');
    }
    case KzPlaceholderKind::Number: {
        if (isNumberCode(code)) {
            if ((code == OleType::R4 || code == OleType::R8) && !std::isfinite(value.toDouble()))
                wrong(QStringLiteral("数值"));
            return numberLiteral(plainNumberText(value));
        }
        if (isTextCode(code)) {
            static const QRegularExpression plain(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?([eE][-+]?[0-9]+)?$"));
            const QString text = value.toString();
            if (plain.match(text).hasMatch())
                return numberLiteral(text);
        }
        wrong(QStringLiteral("数值"));
    }
    }
    wrongValue(name, QString());
}

// Placeholder name -> its text in the SQL. A call names a few, so a short
// list looked through serves it: a hash table's first storage alone is a
// heap block of over 2 KB, beyond the allocator's per-thread cache, and
// taking it and giving it back locked the heap that every connection shares
// twice a call.
class CustomFill
{
public:
    const QString *find(QStringView name) const
    {
        for (const auto &[placeholder, text] : m_items)
            if (placeholder == name)
                return &text;
        return nullptr;
    }
    bool contains(QStringView name) const { return find(name) != nullptr; }
    void insert(const QString &name, QString text) { m_items.append({name, std::move(text)}); }

private:
    QVarLengthArray<std::pair<QString, QString>, 4> m_items;
};

// Decides what each custom placeholder of the template becomes. Only names
// that occur in the template are rendered, so no value is bound in vain.
CustomFill fillCustomParams(const QString &templ, const QList<KzSqlLexer::Token> &tokens,
                            const KzPlaceholderSpecs &specs, const QString &customParams,
                            const QVariant &customParamValues, Binder &binder)
{
    CustomFill fill;
    const QStringList pieces = splitCustomNames(customParams);
    QVariantList values;
    if (customParamValues.typeId() == QMetaType::QVariantList || customParamValues.typeId() == QMetaType::QStringList)
        values = customParamValues.toList();
    // anything but a variant array holds no values: every name then lacks one

    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString &piece = pieces[i];
        const bool isAt = piece.startsWith(QLatin1Char('@'));
        if (!isAt && !piece.startsWith(QLatin1Char('&')))
            continue;
        if (i >= values.size())
            refuse(QStringLiteral("自定义参数值个数少于参数名个数（缺少 %1 的值）").arg(piece));
        if (fill.contains(piece))
            continue; // a name listed twice: the first value has already replaced it
        const QVariant &value = values[i];
        bool inCode = false, inLiteral = false;
        for (const KzSqlLexer::Token &t : tokens) {
            if (t.text(templ) == piece)
                (t.inLiteral ? inLiteral : inCode) = true;
        }
        if (isAt) {
            if (!inCode)
                continue;
            const quint16 code = kzOleTypeOf(value);
            if (code == OleType::Null)
                fill.insert(piece, QStringLiteral("null"));
            else if (isNumberCode(code))
                fill.insert(piece, binder.bind(numberBind(value)));
            else if (isTextCode(code))
                fill.insert(piece, binder.bind(value.toString()));
            // any other kind leaves the placeholder as it is
            continue;
        }
        if (!inCode && !inLiteral)
            continue;
        const auto spec = specs.constFind(piece);
        if (spec == specs.cend())
            refuse(QStringLiteral("查询不接受自定义参数 %1").arg(piece));
        const bool wantsLiteral = kzPlaceholderInLiteral(spec->kind);
        if ((wantsLiteral && inCode) || (!wantsLiteral && inLiteral))
            refuse(QStringLiteral("查询模板中自定义参数 %1 的位置与其种类不符").arg(piece));
        fill.insert(piece, renderPlaceholder(piece, *spec, value, binder));
    }

    for (const KzSqlLexer::Token &t : tokens) {
        const QString name = t.text(templ).toString();
        if (specs.contains(name) && !fill.contains(name))
            refuse(QStringLiteral("缺少自定义参数 %1 的值").arg(name));
    }
    return fill;
}

} // namespace

TWhereOperator GetOperator(const QString &name)
{
    const qsizetype n = name.size();
    if (n >= 1) {
        const bool first = name.front() == QLatin1Char('%');
        const bool last = name.back() == QLatin1Char('%');
        if (first && last)
            return woContains;
        if (first)
            return woEndsWith;
        if (last)
            return woStartsWith;
    }
    if (name.endsWith(QLatin1String("<=")))
        return woLessEqual;
    if (name.endsWith(QLatin1String(">=")))
        return woGreaterEqual;
    if (name.endsWith(QLatin1String("<>")))
        return woNotEqual;
    if (name.endsWith(QLatin1Char('>')))
        return woGreater;
    if (name.endsWith(QLatin1Char('<')))
        return woLess;
    if (name.endsWith(QLatin1String("in")))
        return woIn;
    return woEqual;
}

QString GetFieldName(const QString &name)
{
    switch (GetOperator(name)) {
    case woContains: return name.size() >= 2 ? name.mid(1, name.size() - 2) : QString();
    case woEndsWith: return name.mid(1);
    case woStartsWith:
    case woGreater:
    case woLess: return name.left(name.size() - 1);
    case woLessEqual:
    case woGreaterEqual:
    case woNotEqual:
    case woIn: return name.left(name.size() - 2);
    case woEqual: return name.endsWith(QLatin1Char('=')) ? name.left(name.size() - 1) : name;
    }
    return name;
}

TParamValueKind GetValueKind(QVariant &value)
{
    const quint16 code = kzOleTypeOf(value);
    if (isNumberCode(code))
        return vkNumber;
    if (isTextCode(code)) {
        const QString text = value.toString();
        if (text.startsWith(QLatin1String(RawValueMarker))) {
            value = text.mid(kMarkerLength);
            return vkRaw;
        }
        return vkText;
    }
    if (code == OleType::Date)
        return vkDate;
    if (code == OleType::Bool)
        return vkBoolean;
    return vkNull;
}

KzBuiltSql BuildSQL(KzDialect dialect, const QString &templateText, const KzPlaceholderSpecs &placeholders,
                    const QVariantList &params, const QVariantList &paramValues, const QString &customParams,
                    const QVariant &customParamValues)
{
    static const QString whereMark = QStringLiteral("@where");
    Binder binder(dialect);
    // One scan of the template: what the where clause and the placeholders
    // put in is never scanned again.
    const QList<KzSqlLexer::Token> tokens = KzSqlLexer::findTokens(templateText, u"&@", false);
    const auto isWhere = [&](const KzSqlLexer::Token &t) { return t.text(templateText).startsWith(whereMark); };

    QString where;
    if (std::any_of(tokens.begin(), tokens.end(), isWhere)) {
        if (params.isEmpty()) {
            where = QStringLiteral(" where 1=1 ");
        } else {
            const QString clause = buildConditions(params, paramValues, binder);
            where = clause.isEmpty() ? QStringLiteral(" ") : QLatin1String(" where ") + clause + QLatin1Char(' ');
        }
    }
    const CustomFill fill =
        fillCustomParams(templateText, tokens, placeholders, customParams, customParamValues, binder);

    QString sql;
    sql.reserve(templateText.size() + where.size() * 2 + 64);
    qsizetype from = 0;
    for (const KzSqlLexer::Token &t : tokens) {
        qsizetype length = 0;
        const QString *replacement = nullptr;
        if (isWhere(t)) {
            length = whereMark.size(); // "@where" is replaced wherever it stands
            replacement = &where;
        } else {
            const QString *text = fill.find(t.text(templateText));
            if (text && (templateText[t.pos] == QLatin1Char('&') || !t.inLiteral)) {
                length = t.length;
                replacement = text;
            }
        }
        if (!replacement)
            continue;
        sql += QStringView(templateText).mid(from, t.pos - from);
        sql += *replacement;
        from = t.pos + length;
    }
    sql += QStringView(templateText).mid(from);
    return KzBuiltSql{sql, std::move(binder.binds())};
}

KzBuiltSql BuildSQL(KzDialect dialect, const KzCatalogueEntry &entry, const QVariantList &params,
                    const QVariantList &paramValues, const QString &customParams, const QVariant &customParamValues)
{
    return BuildSQL(dialect, entry.text(dialect), entry.placeholders, params, paramValues, customParams,
                    customParamValues);
}
