/*
 * Keeps a forecast's quantity, price and sum consistent after one of them is edited. The name of
 * the edited field, matched without regard to case, picks one branch; another name changes
 * nothing. Null, blank and zero entries are sorted out before any amount is computed.
 */
#include "client/core/KzSalesForecast.h"

#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"
#include "common/types/KzMoney.h"
#include "common/types/KzVariant.h"

namespace {

bool isEmptyValue(const QVariant &v)
{
    if (kzIsNull(v))
        return true;
    // A KzMoney value counts as filled in whatever its amount; other types are empty when their
    // text is blank.
    return v.userType() != qMetaTypeId<KzMoney>() && v.toString().trimmed().isEmpty();
}

KzMoney asMoney(const QVariant &v)
{
    if (v.userType() == qMetaTypeId<KzMoney>())
        return v.value<KzMoney>();
    KzMoney m;
    if (KzMoney::fromString(v.toString().trimmed(), &m))
        return m;
    return KzMoney::fromDouble(v.toDouble());
}

} // namespace

void kzSalesForecastEdited(KzDataSet &ds, const QString &fieldName, const QVariant &value)
{
    KzField &num = ds.FieldByName(QStringLiteral("SalesForecast_Num"));
    KzField &price = ds.FieldByName(QStringLiteral("SalesForecast_Price"));
    KzField &sum = ds.FieldByName(QStringLiteral("SalesForecast_Sum"));
    // Quantities carry four decimals like money, so every product is exact.
    const auto quantity = [&] { return KzMoney::fromDouble(num.AsFloat()); };
    if (fieldName.compare(QLatin1String("SalesForecast_Num"), Qt::CaseInsensitive) == 0) {
        if (isEmptyValue(value) || asMoney(value) == KzMoney() || price.IsNull())
            return;
        const KzMoney q = asMoney(value);
        sum.setAsCurrency((price.AsCurrency() * q).rounded());
        num.setAsFloat(q.toDouble());
    } else if (fieldName.compare(QLatin1String("SalesForecast_Price"), Qt::CaseInsensitive) == 0) {
        if (isEmptyValue(value) || asMoney(value) == KzMoney() || num.IsNull())
            return;
        const KzMoney p = asMoney(value);
        price.setAsCurrency(p);
        sum.setAsCurrency((quantity() * p).rounded());
    } else if (fieldName.compare(QLatin1String("SalesForecast_Sum"), Qt::CaseInsensitive) == 0) {
        if (price.IsNull() || num.IsNull()) {
            num.Clear();
            return;
        }
        if (isEmptyValue(value) || asMoney(value) == KzMoney())
            return;
        const KzMoney s = asMoney(value);
        if (quantity() != KzMoney()) {
            // Sum 100 over quantity 3 gives price 33.3333. The sum is stored as typed, not
            // recomputed to 99.9999.
            price.setAsCurrency(s / quantity());
            sum.setAsCurrency(s);
        } else {
            // With a zero quantity there is no price to divide out.
            sum.Clear();
        }
    }
}
