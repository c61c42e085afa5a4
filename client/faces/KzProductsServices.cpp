/*
 * Answers for the products and stock module without opening a dialog: each call becomes one line
 * in calls, and the methods with a result report a cancelled dialog. Request kinds and types are
 * written as their enum numbers.
 */
#include "client/faces/KzProductsServices.h"

#include "common/dataset/KzDataSet.h"

#include <QVariant>

void KzProductsServicesStandIn::CheckProductStateEx(bool IsShowMessage)
{
    // QVariant turns the flag into text, so the line ends in "true" or "false".
    calls.append(QStringLiteral("CheckProductStateEx") + QLatin1Char(' ') + QVariant(IsShowMessage).toString());
}

bool KzProductsServicesStandIn::SelectProducts(const KzProductPickRequest &request, KzDataSet &Lines)
{
    calls.append(QStringLiteral("SelectProducts ") + QString::number(request.Kind) + QLatin1Char(' ')
                 + request.DefaultStorageID);
    // Lines left from an earlier pick are removed, as after Cancel; a dataset that is not open is
    // left alone.
    if (Lines.Active())
        Lines.EmptyDataSet();
    return false;
}

KzProductLineResult KzProductsServicesStandIn::EditProductLine(const KzProductLineRequest &request)
{
    calls.append(QStringLiteral("EditProductLine ") + QString::number(request.Kind) + QLatin1Char(' ')
                 + request.Product_ID);
    // Succeed is false by default, so the other values must not be read.
    return {};
}

bool KzProductsServicesStandIn::ShowStock_OrderEditor(const KzStock_OrderEditorRequest &request)
{
    calls.append(QStringLiteral("ShowStock_OrderEditor ") + QString::number(request.Type));
    return false;
}

bool KzProductsServicesStandIn::ShowStockback_OrderEditor(const KzStockback_OrderEditorRequest &request)
{
    calls.append(QStringLiteral("ShowStockback_OrderEditor ") + QString::number(request.Type));
    return false;
}

// The dataset is neither opened nor given a row; only the quotation's ID is recorded.
bool KzProductsServicesStandIn::ConvertToStock(KzDataSet &, const QString &QuoteID)
{
    calls.append(QStringLiteral("ConvertToStock ") + QuoteID);
    return false;
}

void KzProductsServicesStandIn::GetStockDataBySerialNO(const QString &SerialNO)
{
    calls.append(QStringLiteral("GetStockDataBySerialNO ") + SerialNO);
}

void KzProductsServicesStandIn::GetStockbackDataBySerialNO(const QString &SerialNO)
{
    calls.append(QStringLiteral("GetStockbackDataBySerialNO ") + SerialNO);
}
