#pragma once

#include <QString>

#include "client/faces/KzSalesServices.h"
#include "client/orders/KzSalesParty.h"
#include "common/dataset/KzDataSet.h"

class QLabel;

// The sale-order editor: a modal dialog on the caller's order row (appended
// or existing) that edits the order's lines, keeps the amount the sum of the
// lines, numbers a new order, checks and saves the order with its lines in
// one unit of work, and mirrors the result into the other open lists. A
// reviewed order opens read-only. Beside the sales documents' head it keeps
// the order's own number and type, who signed and who takes delivery, and
// the points rate.
class TSetSale_OrderForm : public KzSalesDocumentForm
{
    Q_OBJECT
public:
    explicit TSetSale_OrderForm(QWidget *AOwner = nullptr);
    ~TSetSale_OrderForm() override;

    KzDocumentModeAs<TSale_OrderEditType> Sale_OrderEditType{Mode};
    TSale_OrderType &Sale_OrderType = PartyType;
    QString &FQuote_ID = Quote_ID;
    KzDataSet *SaleListDataSet = nullptr;
    QString SaleListTableName;
    QString SaleListIndexName;
    QString Logname;

    void InitUI() override;

    void Edit_Sale_Order_TypePropertiesButtonClick();

    // The next number of the series, prefix included.
    static QString NewSerialNO();

    KzDataSource *&Sale_OrderDataSource = OrderDataSource;
    TKzDBButtonEdit *&Edit_Cust_Name = Edit_Party;
    TKzComboBox *&Edit_Sale_Order_User = Edit_Contact;
    TKzDBEdit *&Edit_Sale_Order_Address = Edit_Address;
    TKzDBEdit *&Edit_User_Name = Edit_Owner;
    TKzDBCheckBox *&Edit_Sale_Order_Review = Edit_Review;
    QMenu *&PopupMenu1 = LineCommands.PopupMenu1;
    QPushButton *&KzButton3 = PrintButton;     // print
    QPushButton *&KzButton4 = SchedulerButton; // calendar entry

    // ---- the order's own boxes
    TKzDBEdit *Edit_NO = nullptr;
    TKzDBButtonEdit *Edit_Sale_Order_Type = nullptr;
    TKzComboBox *Edit_SignUser = nullptr;
    TKzDBDateEdit *Edit_SignDate = nullptr;
    TKzComboBox *Edit_ConsignmentUser = nullptr;
    TKzDBDateEdit *Edit_ConsignmentDate = nullptr;
    TKzComboBox *Edit_Integral = nullptr;
    QLabel *Label_Integral_1 = nullptr;
    QLabel *Label_Integral_2 = nullptr;

protected:
    void contactsListed(const QStringList &contacts) override;
    void headLoaded() override;
    void lockHead() override;
    void lineEdited(const KzProductLineResult &result) override;
    void shapeSave(KzDocumentSave &save) override;
    void saved(const QString &id, bool wasNew) override;

private:
    void initPoints();
    void mirrorIntoSalesModule(const QString &id);
};

// The face's ShowSale_OrderEditor: the editor on the request's dataset,
// shown modally.
void kzShowSale_OrderEditor(const KzSale_OrderEditorRequest &request);
