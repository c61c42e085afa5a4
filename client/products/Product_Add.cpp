#include "client/products/Product_Add.h"

TProduct_AddForm::TProduct_AddForm(QWidget *AOwner) : TSetForm(AOwner)
{
}

void TProduct_AddForm::PresetLine(const QString &, std::optional<KzMoney>)
{
}

QString TProduct_AddForm::QuantityText() const
{
    return {};
}

std::optional<KzMoney> TProduct_AddForm::Total() const
{
    return std::nullopt;
}

std::optional<KzMoney> TProduct_AddForm::Discount() const
{
    return std::nullopt;
}

KzProductLineResult kzEditProductLine(const KzProductLineRequest &)
{
    return {};
}
