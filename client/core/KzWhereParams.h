#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

// The where-parameters of a catalogued query as GetData takes them: two
// parallel arrays, the parameter names (a field with its comparison written
// around it: "Cust_Name", "%Cust_Name%", "Cust_RegTime>=") and their values.
struct KzWhereParams
{
    QVariantList Params;
    QVariantList ParamValues;

    void add(const QString &name, const QVariant &value)
    {
        Params.append(name);
        ParamValues.append(value);
    }
    bool isEmpty() const { return Params.isEmpty(); }
};

// A value for an "&" placeholder declared `literal` or `list`: the text in
// single quotes, inner quotes doubled ('O''Brien').
inline QString kzQuotedLiteral(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}
