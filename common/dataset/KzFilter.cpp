#include "common/dataset/KzFilter.h"

#include "common/dataset/KzFieldValue.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"

class KzFilterParser
{
public:
    KzFilterParser(const QString &text, const QList<KzFieldDef> &fields, KzFilter &out)
        : m_text(text), m_fields(fields), m_out(out)
    {
    }

    void run()
    {
        m_out.m_root = orExpr();
        skipSpace();
        if (m_pos < m_text.size())
            fail(QStringLiteral("多余的内容“%1”").arg(m_text.mid(m_pos)));
    }

private:
    [[noreturn]] void fail(const QString &why) const
    {
        throw KzError(QStringLiteral("过滤条件有误：%1（%2）").arg(why, m_text));
    }

    void skipSpace()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    static bool identChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.'; }

    bool keyword(QLatin1StringView word)
    {
        skipSpace();
        const int n = int(word.size());
        if (m_text.mid(m_pos, n).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        if (m_pos + n < m_text.size() && identChar(m_text[m_pos + n]))
            return false;
        m_pos += n;
        return true;
    }

    int add(KzFilter::Node node)
    {
        m_out.m_nodes.push_back(std::move(node));
        return int(m_out.m_nodes.size()) - 1;
    }

    int orExpr()
    {
        int left = andExpr();
        while (keyword(QLatin1StringView("or"))) {
            KzFilter::Node n;
            n.kind = KzFilter::Node::Or;
            n.left = left;
            n.right = andExpr();
            left = add(n);
        }
        return left;
    }

    int andExpr()
    {
        int left = factor();
        while (keyword(QLatin1StringView("and"))) {
            KzFilter::Node n;
            n.kind = KzFilter::Node::And;
            n.left = left;
            n.right = factor();
            left = add(n);
        }
        return left;
    }

    int factor()
    {
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == u'(') {
            ++m_pos;
            const int inner = orExpr();
            skipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] != u')')
                fail(QStringLiteral("缺少“)”"));
            ++m_pos;
            return inner;
        }
        return comparison();
    }

    QString identifier()
    {
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == u'[') {
            const int close = int(m_text.indexOf(u']', m_pos + 1));
            if (close < 0)
                fail(QStringLiteral("缺少“]”"));
            const QString name = m_text.mid(m_pos + 1, close - m_pos - 1);
            m_pos = close + 1;
            return name;
        }
        const int start = m_pos;
        while (m_pos < m_text.size() && identChar(m_text[m_pos]))
            ++m_pos;
        if (start == m_pos)
            fail(QStringLiteral("缺少字段名"));
        return m_text.mid(start, m_pos - start);
    }

    int comparison()
    {
        const QString name = identifier();
        int field = -1;
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0) {
                field = i;
                break;
            }
        if (field < 0)
            fail(QStringLiteral("字段“%1”不存在").arg(name));

        KzFilter::Node n;
        n.field = field;
        skipSpace();
        if (m_text.mid(m_pos, 2) == u"<>") {
            n.kind = KzFilter::Node::NotEqual;
            m_pos += 2;
        } else if (m_pos < m_text.size() && m_text[m_pos] == u'=') {
            n.kind = KzFilter::Node::Equal;
            ++m_pos;
        } else {
            fail(QStringLiteral("字段“%1”后应为“=”或“<>”").arg(name));
        }
        bool quoted = false;
        const QString text = literal(&quoted);
        if (quoted && text.endsWith(u'*')) {
            n.prefix = true;
            n.literal = text.chopped(1);
            return add(n);
        }
        bool ok = false;
        n.literal = kzTryCoerceFieldValue(m_fields[field].type, text, &ok);
        n.literalFits = ok;
        return add(n);
    }

    QString literal(bool *quoted)
    {
        skipSpace();
        *quoted = m_pos < m_text.size() && m_text[m_pos] == u'\'';
        if (*quoted) {
            QString value;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size())
                    fail(QStringLiteral("引号未闭合"));
                const QChar c = m_text[m_pos++];
                if (c == u'\'') {
                    if (m_pos < m_text.size() && m_text[m_pos] == u'\'') {
                        value += u'\'';
                        ++m_pos;
                        continue;
                    }
                    return value;
                }
                value += c;
            }
        }
        const int start = m_pos;
        if (m_pos < m_text.size() && (m_text[m_pos] == u'-' || m_text[m_pos] == u'+'))
            ++m_pos;
        while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == u'.'))
            ++m_pos;
        const QString number = m_text.mid(start, m_pos - start);
        bool ok = false;
        number.toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("缺少加引号的值"));
        return number;
    }

    const QString &m_text;
    const QList<KzFieldDef> &m_fields;
    KzFilter &m_out;
    int m_pos = 0;
};

KzFilter KzFilter::parse(const QString &text, const QList<KzFieldDef> &fields)
{
    KzFilter filter;
    for (const KzFieldDef &f : fields)
        filter.m_types.append(f.type);
    KzFilterParser(text, fields, filter).run();
    return filter;
}

bool KzFilter::matches(const KzRow &values) const
{
    return matches([&values](int field) { return values.value(field); });
}

bool KzFilter::matches(const std::function<QVariant(int)> &valueOf) const
{
    return m_root < 0 || eval(m_root, valueOf);
}

bool KzFilter::eval(int index, const std::function<QVariant(int)> &values) const
{
    const Node &n = m_nodes[size_t(index)];
    switch (n.kind) {
    case Node::And: return eval(n.left, values) && eval(n.right, values);
    case Node::Or: return eval(n.left, values) || eval(n.right, values);
    case Node::Equal:
    case Node::NotEqual: {
        const QVariant v = values(n.field);
        bool equal = false;
        if (kzIsNull(v))
            equal = false;
        else if (n.prefix)
            equal = kzFieldValueText(m_types[n.field], v).startsWith(n.literal.toString());
        else
            equal = n.literalFits && kzSameFieldValue(m_types[n.field], v, n.literal);
        return n.kind == Node::Equal ? equal : !equal;
    }
    }
    return false;
}
