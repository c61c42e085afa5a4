#pragma once

#include "client/faces/KzProductsServices.h"
#include "client/products/KzPurchaseDocumentForm.h"

// The purchase-return editor: a modal dialog on the caller's return row
// (appended or existing) that edits the return's lines, keeps the amount the
// sum of the lines, numbers a new return and saves it with its lines in one
// unit of work. A reviewed return opens read-only.
class TSetStockback_OrderForm : public KzPurchaseDocumentForm
{
    Q_OBJECT
public:
    explicit TSetStockback_OrderForm(QWidget *AOwner = nullptr);
    ~TSetStockback_OrderForm() override;

    KzDocumentModeAs<TStockback_OrderType> Stockback_OrderType{Mode};
    KzDataSource *&Stockback_OrderDataSource = OrderDataSource;
    QPushButton *&KzButton3 = PrintButton;
    QPushButton *&KzButton4 = SchedulerButton;
};

// The products face's ShowStockback_OrderEditor: the editor on the request's
// dataset, shown modally; true when the return was saved.
bool kzShowStockback_OrderEditor(const KzStockback_OrderEditorRequest &request);
