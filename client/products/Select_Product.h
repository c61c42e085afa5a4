#pragma once

#include <QString>

#include "client/faces/KzProductsServices.h"
#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"

// The product picker: lists the products of one warehouse by type or by
// keyword and collects the chosen lines, each priced through the order-line
// dialog, several at once through the batch dialog. It saves nothing: after
// OK the caller turns TargetDataSet's rows into lines of its own document.
class TSelect_ProductForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TSelect_ProductForm(QWidget *AOwner = nullptr);

    QString Cust_ID;
    QString Provide_ID;
    TSelect_ProductType Select_ProductType = SPTSale;
    // Storage transfers: a type lists only products that keep stock.
    bool UsedStorage = false;
    // The document's warehouse; setting it re-reads the types and rebuilds
    // the tree.
    void SetDefaultStorageID(const QString &Value);
    QString DefaultStorageID() const { return FDefaultStorageID; }

    // The listed products, the chosen lines (the result) and the types.
    KzDataSet SourceDataSet;
    KzDataSet TargetDataSet;
    KzDataSet Product_TypeDataSet;

private:
    QString FDefaultStorageID;
};

// Opens the picker modally as an editor does; Lines gets the chosen lines.
bool kzSelectProducts(const KzProductPickRequest &request, KzDataSet &Lines);
