#include "client/products/SetProduct_SerialBatch.h"

TSetProduct_SerialBatchForm::TSetProduct_SerialBatchForm(QWidget *AOwner) : TSetForm(AOwner) {}
void TSetProduct_SerialBatchForm::SetProductID(const QString &) {}
