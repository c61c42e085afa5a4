#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <vector>

// The expressions of report texts: what stands between [ and ]. A small
// language of our own, read once and evaluated per printed row:
//   Alias."Field alias"   a field of a report dataset (Alias.Field also)
//   Name                  a report variable or a system variable (PAGE#, TOTALPAGES#, LINE#)
//   NAME(expr, ...)       a report function (SMALL2BIG)
//   'text', 12, 3.5       literals; + - * / and parentheses
// Values given to variables are values: they are never read as expressions.

struct KzReportExprNode
{
    enum Kind { Literal, Field, Variable, Call, Add, Sub, Mul, Div, Neg };
    Kind kind = Literal;
    QVariant literal;
    QString name;  // Field: the dataset alias; Variable, Call: the name
    QString field; // Field: the field alias
    std::vector<KzReportExprNode> children;
    int slot = -1; // Field, Variable: where the scope keeps the value; Call: the function
};

// Reads one expression; KzError on bad syntax or beyond the limits.
KzReportExprNode kzParseReportExpression(const QString &text);

// A text object's content: literal pieces and expressions.
struct KzReportTextPart
{
    QString literal;
    bool isExpression = false;
    KzReportExprNode expression;
};
QList<KzReportTextPart> kzParseReportText(const QString &text);
// Throws what kzParseReportText would.
void kzCheckReportText(const QString &text);
// Letters, digits, "_" and "#", not starting with a digit.
bool kzIsReportVariableName(const QString &name);

// Where expressions find their values. Binding happens once per prepare; a
// name that cannot be bound raises KzError.
class KzReportScope
{
public:
    virtual ~KzReportScope() = default;
    virtual int bindField(const QString &alias, const QString &field) = 0;
    virtual int bindVariable(const QString &name) = 0;
    virtual QVariant value(int slot) const = 0;
};

// Resolves the names of the tree against the scope (sets the slots).
void kzBindReportExpression(KzReportExprNode &node, KzReportScope &scope);
QVariant kzEvaluateReportExpression(const KzReportExprNode &node, const KzReportScope &scope);

// A report function as the designer lists it.
struct KzReportFunction
{
    QString name;
    QString category;
    QString description;
};

// The report functions of the program. "SMALL2BIG" (category "Money"): the
// amount of its argument in Chinese capital money words (AmountToCapital).
class TMyFunctionLibrary
{
public:
    static const QList<KzReportFunction> &List();
    // The function's number in List(), or -1.
    static int Find(const QString &name);
    static QVariant DoFunction(int FNo, const QVariantList &params);
};

// A value as text for money words and concatenation: plain digits with "."
// ("1234.5"), no grouping.
QString kzReportPlainText(const QVariant &value);
