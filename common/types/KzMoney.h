#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

// An exact money amount: a 64-bit count of ten-thousandths, the same scale as
// the OLE currency type, so amounts cross the wire and the databases unrounded.
class KzMoney
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr KzMoney() = default;
    static constexpr KzMoney fromUnits(qint64 units) { KzMoney m; m.m_units = units; return m; }
    // Rounds half away from zero to the fourth decimal.
    static KzMoney fromDouble(double value);
    // Parses "-12.3456" style text (at most four decimals, '.' as the point).
    // Returns false and leaves `out` untouched on anything else.
    static bool fromString(const QString &text, KzMoney *out);

    constexpr qint64 units() const { return m_units; }
    double toDouble() const { return double(m_units) / double(Scale); }
    // Plain text without trailing zeros beyond the point ("12.5", "3", "-0.0001").
    QString toString() const;

    friend constexpr bool operator==(KzMoney a, KzMoney b) { return a.m_units == b.m_units; }
    friend constexpr auto operator<=>(KzMoney a, KzMoney b) { return a.m_units <=> b.m_units; }
    friend constexpr KzMoney operator+(KzMoney a, KzMoney b) { return fromUnits(a.m_units + b.m_units); }
    friend constexpr KzMoney operator-(KzMoney a, KzMoney b) { return fromUnits(a.m_units - b.m_units); }

private:
    qint64 m_units = 0;
};

Q_DECLARE_METATYPE(KzMoney)
