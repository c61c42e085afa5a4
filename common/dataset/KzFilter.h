#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

#include "common/packet/DataPacket.h"

// A dataset filter: equality tests of fields with literals, as in
//   Cust_Active_ID='0A1B...' and (Kind='a' or Kind<>'b')
// Literals are quoted texts ('' inside stands for one quote) or bare numbers;
// the keywords and, or are matched ignoring case. A field compares by the
// value of its type (so Amount=5 matches 5.0); a null field equals nothing.
// A quoted literal ending in "*" matches every value whose text begins with
// the literal before the "*" (Key='About*'), case-sensitively like "=".
class KzFilter
{
public:
    // KzError on a malformed text or a field the dataset lacks.
    static KzFilter parse(const QString &text, const QList<KzFieldDef> &fields);

    bool matches(const KzRow &values) const;
    // The row's values read through `valueOf(field)`, as they are asked for.
    bool matches(const std::function<QVariant(int)> &valueOf) const;

private:
    struct Node
    {
        enum Kind { Equal, NotEqual, And, Or } kind = Equal;
        int field = -1;   // Equal / NotEqual
        QVariant literal; // already converted to the field's type
        bool literalFits = true;
        bool prefix = false;       // literal ended in "*": `literal` is the text before it
        int left = -1, right = -1; // And / Or
    };
    bool eval(int node, const std::function<QVariant(int)> &values) const;

    std::vector<Node> m_nodes;
    QList<KzFieldType> m_types;
    int m_root = -1;

    friend class KzFilterParser;
};
