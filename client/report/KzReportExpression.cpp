/*
 * Turns the bracketed references in a report text into expression trees and computes their values.
 * A text is split into literal parts and expressions, and a recursive-descent parser builds a tree
 * for each expression. Binding then looks up the names and writes slot numbers into the nodes,
 * which evaluation reads, so a tree has to be bound before it is evaluated. Arithmetic runs in
 * KzMoney, and syntax errors, unknown functions and unusable numbers leave as KzError exceptions.
 */
#include "client/report/KzReportExpression.h"

#include <QDateTime>

#include "client/core/KzUiText.h"
#include "client/report/KzReportTemplate.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"
#include "common/util/KzUtils.h"

namespace {

[[noreturn]] void badExpression(const QString &text)
{
    throw KzError(kzUiText(QStringLiteral("KzReport_BadExpression")).arg(text.left(80)));
}

// Everything except whitespace and the listed punctuation counts, so names in any script work
// unquoted. A name with a space or an operator in it has to be written in double quotes.
bool isNameChar(QChar c)
{
    if (c.isSpace())
        return false;
    return !QStringLiteral(".()+-*/,'\"[]").contains(c);
}

// Precedence comes from the call chain sum, product, unary, primary: "2+3*4" becomes Add(2, Mul(3,
// 4)) because product() consumes the whole "3*4" before sum() looks for another operator.
class Parser
{
public:
    explicit Parser(const QString &text) : m_text(text) {}

    KzReportExprNode parse()
    {
        // A chain such as "1+1+1" is parsed in a loop and does not raise m_depth, yet its tree
        // grows one level per operator. This length limit is what bounds such trees.
        if (m_text.size() > KzReportLimits::MaxExpressionLength)
            badExpression(m_text);
        KzReportExprNode n = sum();
        skipSpace();
        // Leftover input is an error: "1 2" parses the 1 and stops in front of the 2.
        if (m_pos != m_text.size())
            badExpression(m_text);
        return n;
    }

private:
    // Guards the recursion for as long as it is in scope. Both sum() and unary() hold one, so each
    // pair of parentheses costs two levels. If the constructor throws, the destructor does not run
    // and the count stays raised, which no longer matters because the exception ends the parse.
    struct Depth
    {
        Parser &p;
        explicit Depth(Parser &parser) : p(parser)
        {
            if (++p.m_depth > KzReportLimits::MaxExpressionDepth)
                badExpression(p.m_text);
        }
        ~Depth() { --p.m_depth; }
    };

    void skipSpace()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }
    // Skips spaces even when the character does not match, so a failed call can still move m_pos,
    // but only over blanks.
    bool take(QChar c)
    {
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    static KzReportExprNode binary(KzReportExprNode::Kind kind, KzReportExprNode l, KzReportExprNode r)
    {
        KzReportExprNode n;
        n.kind = kind;
        n.children.push_back(std::move(l));
        n.children.push_back(std::move(r));
        return n;
    }
    // The loop makes the operators left-associative: "10-3-2" becomes (10-3)-2, which is 5.
    // Recursing on the right side instead would give 9.
    KzReportExprNode sum()
    {
        Depth d(*this);
        KzReportExprNode n = product();
        for (;;) {
            if (take(u'+'))
                n = binary(KzReportExprNode::Add, std::move(n), product());
            else if (take(u'-'))
                n = binary(KzReportExprNode::Sub, std::move(n), product());
            else
                return n;
        }
    }
    KzReportExprNode product()
    {
        KzReportExprNode n = unary();
        for (;;) {
            if (take(u'*'))
                n = binary(KzReportExprNode::Mul, std::move(n), unary());
            else if (take(u'/'))
                n = binary(KzReportExprNode::Div, std::move(n), unary());
            else
                return n;
        }
    }
    // The minus binds tighter than the operators of product(), so "-2*3" is (-2)*3. Each repeated
    // sign recurses and counts towards the depth limit.
    KzReportExprNode unary()
    {
        Depth d(*this);
        if (take(u'-')) {
            KzReportExprNode n;
            n.kind = KzReportExprNode::Neg;
            n.children.push_back(unary());
            return n;
        }
        return primary();
    }
    // Expects m_pos just behind the opening quote and leaves it behind the closing one. A doubled
    // quote stands for one: 'it''s' yields it's.
    QString quoted(QChar quote)
    {
        QString out;
        for (;;) {
            if (m_pos >= m_text.size())
                badExpression(m_text);
            const QChar c = m_text[m_pos++];
            if (c == quote) {
                if (m_pos < m_text.size() && m_text[m_pos] == quote) {
                    out += c;
                    ++m_pos;
                    continue;
                }
                return out;
            }
            out += c;
        }
    }
    QString name()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && isNameChar(m_text[m_pos]))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }
    // The first character decides the form. The string and number branches set no kind and so rely
    // on the default kind of a new node.
    KzReportExprNode primary()
    {
        skipSpace();
        if (m_pos >= m_text.size())
            badExpression(m_text);
        KzReportExprNode n;
        const QChar c = m_text[m_pos];
        if (c == u'(') {
            ++m_pos;
            n = sum();
            if (!take(u')'))
                badExpression(m_text);
            return n;
        }
        if (c == u'\'') {
            ++m_pos;
            n.literal = quoted(u'\'');
            return n;
        }
        if (c.isDigit()) {
            const qsizetype start = m_pos;
            // The scan accepts several dots and leaves the verdict to fromString.
            while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == u'.'))
                ++m_pos;
            KzMoney m;
            if (!KzMoney::fromString(m_text.mid(start, m_pos - start), &m))
                badExpression(m_text);
            n.literal = QVariant::fromValue(m);
            return n;
        }
        // An unquoted name comes back empty when an operator or a closing bracket stands where a
        // value is due, as in "2*)".
        QString first = c == u'"' ? (++m_pos, quoted(u'"')) : name();
        if (first.isEmpty())
            badExpression(m_text);
        // The dot is tested without skipping spaces, so it has to follow the alias directly.
        if (m_pos < m_text.size() && m_text[m_pos] == u'.') {
            ++m_pos;
            n.kind = KzReportExprNode::Field;
            n.name = first;
            if (m_pos < m_text.size() && m_text[m_pos] == u'"') {
                ++m_pos;
                n.field = quoted(u'"');
            } else {
                n.field = name();
            }
            if (n.field.isEmpty())
                badExpression(m_text);
            return n;
        }
        if (take(u'(')) {
            n.kind = KzReportExprNode::Call;
            n.name = first;
            // Empty parentheses make a call without children, as in SMALL2BIG().
            if (!take(u')')) {
                do
                    n.children.push_back(sum());
                while (take(u','));
                if (!take(u')'))
                    badExpression(m_text);
            }
            return n;
        }
        n.kind = KzReportExprNode::Variable;
        n.name = first;
        return n;
    }

    // A reference, so the text has to outlive the parser.
    const QString &m_text;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

bool isNumber(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short: return true;
    default: return v.metaType() == QMetaType::fromType<KzMoney>();
    }
}

// Floating values are handled before the integer path because toLongLong would lose their
// fraction. Blank text yields a default KzMoney, while other text that is no number throws.
KzMoney toMoney(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<KzMoney>())
        return v.value<KzMoney>();
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float)
        return KzMoney::fromDouble(v.toDouble());
    if (isNumber(v))
        return KzMoney::fromInteger(v.toLongLong());
    KzMoney m;
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return m;
    if (!KzMoney::fromString(v.toString().trimmed(), &m))
        throw KzError(kzUiText(QStringLiteral("KzReport_NotANumber")).arg(v.toString().left(40)));
    return m;
}

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

QVariant arithmetic(KzReportExprNode::Kind kind, const QVariant &a, const QVariant &b)
{
    // A missing value (a padding row, a null field) has no sum, product or
    // quotient: the result prints empty rather than as 0 or as an error.
    if (isNull(a) || isNull(b))
        return QVariant();
    // One string operand is enough to make "+" join text: '1'+'2' gives 12 as text, whereas
    // '3'-'1' converts both sides and gives 2.
    if (kind == KzReportExprNode::Add && !(isNumber(a) && isNumber(b))
        && (a.metaType().id() == QMetaType::QString || b.metaType().id() == QMetaType::QString))
        return kzReportPlainText(a) + kzReportPlainText(b);
    const KzMoney x = toMoney(a), y = toMoney(b);
    switch (kind) {
    case KzReportExprNode::Add: return QVariant::fromValue(x + y);
    case KzReportExprNode::Sub: return QVariant::fromValue(x - y);
    case KzReportExprNode::Mul: return QVariant::fromValue((x * y).rounded());
    default: return QVariant::fromValue(x / y);
    }
}

} // namespace

KzReportExprNode kzParseReportExpression(const QString &text)
{
    return Parser(text).parse();
}

// "Total: [A.B] pcs" gives the literal "Total: ", the expression A.B and the literal " pcs". A "]"
// outside an expression is plain text; a "[" always opens one, so printing it takes ['['].
QList<KzReportTextPart> kzParseReportText(const QString &text)
{
    QList<KzReportTextPart> parts;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != u'[') {
            literal += c;
            ++i;
            continue;
        }
        // The expression ends at the first "]" outside quotes.
        qsizetype j = i + 1;
        // Null means outside quotes. A doubled quote closes and reopens at once, so this scan
        // agrees with quoted() without a special case.
        QChar quote;
        while (j < text.size() && (text[j] != u']' || !quote.isNull())) {
            if (quote.isNull() && (text[j] == u'\'' || text[j] == u'"'))
                quote = text[j];
            else if (text[j] == quote)
                quote = QChar();
            ++j;
        }
        if (j >= text.size())
            badExpression(text.mid(i));
        // Flushed first to keep the parts in text order. Empty literals are left out, so "[A][B]"
        // gives exactly two parts.
        if (!literal.isEmpty()) {
            parts.append({literal, false, {}});
            literal.clear();
        }
        KzReportTextPart p;
        p.isExpression = true;
        p.expression = kzParseReportExpression(text.mid(i + 1, j - i - 1));
        parts.append(std::move(p));
        i = j + 1;
    }
    if (!literal.isEmpty())
        parts.append({literal, false, {}});
    return parts;
}

// Checks syntax only: nothing is bound, so an unknown function name passes here and fails in
// kzBindReportExpression.
void kzCheckReportText(const QString &text)
{
    (void)kzParseReportText(text);
}

// Stricter than isNameChar. A leading digit is refused because primary() would read it as a
// number.
bool kzIsReportVariableName(const QString &name)
{
    if (name.isEmpty() || name.size() > 100 || name[0].isDigit())
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'#'))
            return false;
    return true;
}

// Slots belong to the scope that issued them, so evaluation needs that scope's numbering. A
// function's slot is its index in List().
void kzBindReportExpression(KzReportExprNode &node, KzReportScope &scope)
{
    switch (node.kind) {
    case KzReportExprNode::Field: node.slot = scope.bindField(node.name, node.field); break;
    case KzReportExprNode::Variable: node.slot = scope.bindVariable(node.name); break;
    case KzReportExprNode::Call:
        node.slot = TMyFunctionLibrary::Find(node.name);
        if (node.slot < 0)
            throw KzError(kzUiText(QStringLiteral("KzReport_UnknownName")).arg(node.name));
        break;
    default: break;
    }
    for (KzReportExprNode &child : node.children)
        kzBindReportExpression(child, scope);
}

QVariant kzEvaluateReportExpression(const KzReportExprNode &node, const KzReportScope &scope)
{
    switch (node.kind) {
    case KzReportExprNode::Literal: return node.literal;
    case KzReportExprNode::Field:
    case KzReportExprNode::Variable: return scope.value(node.slot);
    case KzReportExprNode::Call: {
        QVariantList args;
        for (const KzReportExprNode &child : node.children)
            args.append(kzEvaluateReportExpression(child, scope));
        return TMyFunctionLibrary::DoFunction(node.slot, args);
    }
    case KzReportExprNode::Neg: {
        // Null is tested first because toMoney would turn a missing value into a default amount.
        const QVariant value = kzEvaluateReportExpression(node.children[0], scope);
        return isNull(value) ? QVariant() : QVariant::fromValue(-toMoney(value));
    }
    // Takes the four binary operators. A new node kind needs its own case above, or it is
    // evaluated as a division of its first two children.
    default:
        return arithmetic(node.kind, kzEvaluateReportExpression(node.children[0], scope),
                          kzEvaluateReportExpression(node.children[1], scope));
    }
}

// The position in this list is the function's number, which DoFunction compares against. Append
// new entries and give each a branch there; reordering would run the wrong function.
const QList<KzReportFunction> &TMyFunctionLibrary::List()
{
    static const QList<KzReportFunction> functions = {
        {QStringLiteral("SMALL2BIG"), QStringLiteral("Money"), QString()},
    };
    return functions;
}

int TMyFunctionLibrary::Find(const QString &name)
{
    const QList<KzReportFunction> &list = List();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TMyFunctionLibrary::DoFunction(int FNo, const QVariantList &params)
{
    // Stays the result for a number that has no branch below.
    QVariant result = 0;
    if (FNo == 0) {
        // A blank row (a page filled up with empty lines) has no amount: it
        // prints nothing rather than stopping the whole report.
        const QString text = params.isEmpty() ? QString() : kzReportPlainText(params.first());
        result = text.trimmed().isEmpty() ? QString() : AmountToCapital(text.trimmed());
    }
    return result;
}

// Also supplies the text for joining with "+" and the argument of SMALL2BIG, so a format change
// here reaches beyond printing. Doubles keep 15 significant digits, which hides binary noise:
// 0.1+0.2 prints as 0.3.
QString kzReportPlainText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    if (value.metaType() == QMetaType::fromType<KzMoney>())
        return value.value<KzMoney>().toString();
    // A floating field is no amount: it prints as the double it is, whatever
    // its size (money's range ends near 9.2e14).
    if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 15);
    // QVariant's own conversion would give lower-case words.
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}
