#pragma once

#include "client/widgets/TSetForm.h"

class KzDataSet;

// The product editor: one product with its picture, saved by itself and
// copied into the caller's list.
class TSetProductForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TSetProductForm(QWidget *AOwner = nullptr);

    // A new product of the type, saved on OK and copied into Source.
    // Product_Storage_Name is not used.
    static void AddProduct(const QString &Product_Type_ID, const QString &Product_TypeName,
                           const QString &Product_Storage_Name, KzDataSet &Source, QWidget *owner = nullptr);
    // The stored product; with View every field is read-only.
    static void EditProduct(const QString &Product_ID, KzDataSet &Source, bool View, QWidget *owner = nullptr);
};
