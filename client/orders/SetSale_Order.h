#pragma once

#include <QString>

#include "client/faces/KzSalesServices.h"
#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;

// The sale-order editor: a modal dialog on the caller's order row (appended
// or existing) that edits the order's lines, keeps the amount the sum of the
// lines, numbers a new order, checks and saves the order with its lines in
// one unit of work, and mirrors the result into the other open lists. A
// reviewed order opens read-only.
class TSetSale_OrderForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TSetSale_OrderForm(QWidget *AOwner = nullptr);

    TSale_OrderEditType Sale_OrderEditType = SOETNew;
    TSale_OrderType Sale_OrderType = SOTCustomer;
    QString FQuote_ID;
    QString ReNewID;
    KzDataSet *SaleListDataSet = nullptr;
    QString SaleListTableName;
    QString SaleListIndexName;
    QString Logname;
    bool CanClose = true;
    bool Inited = false;

    KzDataSource *Sale_OrderDataSource = nullptr;
    KzDataSet Detail_DataSet;
};

// The face's ShowSale_OrderEditor: the editor on the request's dataset,
// shown modally.
void kzShowSale_OrderEditor(const KzSale_OrderEditorRequest &request);
