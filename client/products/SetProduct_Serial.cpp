#include "client/products/SetProduct_Serial.h"

TSetProduct_SerialForm::TSetProduct_SerialForm(QWidget *AOwner) : TSetForm(AOwner) {}
void TSetProduct_SerialForm::SetProduct_Serial(const QString &) {}
QString TSetProduct_SerialForm::GetProduct_Serial() const { return {}; }
int TSetProduct_SerialForm::GetProductNumber() const { return 0; }
