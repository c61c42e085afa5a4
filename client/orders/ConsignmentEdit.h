#pragma once

#include <QString>

#include "client/faces/KzSalesServices.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFieldForm.h"
#include "common/dataset/KzDataSet.h"

// The dialog of one consignment, over the caller's consignment list
// positioned on the row (appended, or put into edit). The receiver is a
// party of the kind SelectType names: its pickers, its type-ahead list and
// the check at OK are that kind's. OK checks the courier, the receiver (one
// the user may see, whose key the consignment then keeps) and the sender,
// and saves the row; every way out undoes what is still unsaved in the list.
class TConsignmentEditForm : public KzFieldForm
{
    Q_OBJECT
public:
    explicit TConsignmentEditForm(QWidget *AOwner = nullptr);
    ~TConsignmentEditForm() override;

    // Set by the caller before showing.
    TSelectType SelectType = TSelectType::stSale;
    QString Logname;

    void InitUI() override;
    void FormShow(QObject *Sender) override;
    void DoAction() override;
    void CancelAction() override;

    // ---- commands
    void ExpressageButtonClick();
    void CustNameButtonClick();
    void CustNameTextEdited();
    void ContactButtonClick();
    void ContactChanged();
    void BillNOButtonClick();
    // The receiver's name from the document the bill box names.
    void FillReceiverFromBill();

    // ---- controls
    TKzDBButtonEdit *Edit_Expressage_Name = nullptr;
    TKzDBButtonEdit *Edit_Consignment_Cust_Name = nullptr;
    TKzDBButtonEdit *Edit_Consignment_Contact = nullptr;
    TKzDBEdit *Edit_Consignment_Phone = nullptr;
    TKzDBDateEdit *Edit_Consignment_SendDate = nullptr;
    TKzComboBox *Edit_User_Name = nullptr;
    TKzDBEdit *Edit_Consignment_NO = nullptr;
    TKzDBButtonEdit *Edit_BillNO = nullptr;
    TKzDBCurrencyEdit *Edit_Consignment_Expense = nullptr;
    TKzDBDateEdit *Edit_Consignment_ReceiveDate = nullptr;
    TKzDBMemo *Edit_Consignment_Memo = nullptr;

    KzDataSet TempDataSet;
    bool Inited = false;

private:
    // The row, put into edit when it was only browsed.
    KzDataSet &editableRow();
    // The key of the visible party of the receiver's name and kind; raises
    // the receiver's message when there is none.
    QString findReceiver();
    [[noreturn]] void refuseEmpty(QWidget *box, const QString &captionKey);

    bool m_pickerOpen = false;
};

// Shows the dialog modally on the current row of DataSet.
void kzShowConsignmentEditor(KzDataSet &DataSet, TSelectType SelectType, const QString &Logname);
