#pragma once

#include "client/faces/KzProductsServices.h"
#include "client/products/KzPurchaseDocumentForm.h"

// The purchase-order editor: a modal dialog on the caller's order row
// (appended or existing) that edits the order's lines, keeps the amount the
// sum of the lines, numbers a new order and saves the order with its lines in
// one unit of work. A reviewed order opens read-only.
class TSetStock_OrderForm : public KzPurchaseDocumentForm
{
    Q_OBJECT
public:
    explicit TSetStock_OrderForm(QWidget *AOwner = nullptr);
    ~TSetStock_OrderForm() override;

    KzDocumentModeAs<TStock_OrderType> Stock_OrderType{Mode};
    KzDataSource *&Stock_OrderDataSource = OrderDataSource;
    QPushButton *&Button_OK = KzButton1;
    QPushButton *&Button_Cancel = KzButton2;
    QPushButton *&Button_Print = PrintButton;
    QPushButton *&Button_Scheduler = SchedulerButton;
};

// The products face's ShowStock_OrderEditor: the editor on the request's
// dataset, shown modally; true when the order was saved.
bool kzShowStock_OrderEditor(const KzStock_OrderEditorRequest &request);
