#include "client/products/SetProduct.h"

TSetProductForm::TSetProductForm(QWidget *AOwner) : TSetForm(AOwner) {}
void TSetProductForm::AddProduct(const QString &, const QString &, const QString &, KzDataSet &, QWidget *) {}
void TSetProductForm::EditProduct(const QString &, KzDataSet &, bool, QWidget *) {}
