#pragma once

#include <QString>

#include "client/faces/KzSalesServices.h"
#include "client/orders/KzSalesParty.h"

// The sales-return editor: a modal dialog on the caller's return row
// (appended or existing) of a customer or a channel, that edits the returned
// lines, keeps the amount the sum of the lines, numbers a new return, checks
// it and saves the return with its lines in one unit of work that claims the
// number and reads the stored review flag again. A reviewed return opens
// read-only.
class TSetSaleback_OrderForm : public KzSalesDocumentForm
{
    Q_OBJECT
public:
    explicit TSetSaleback_OrderForm(QWidget *AOwner = nullptr);
    ~TSetSaleback_OrderForm() override;

    KzDocumentModeAs<TSale_OrderEditType> Saleback_OrderEditType{Mode};
    TSale_OrderType &Saleback_OrderType = PartyType;

    KzDataSource *&Saleback_OrderDataSource = OrderDataSource;
    TKzDBButtonEdit *&Edit_CustName = Edit_Party;
    TKzComboBox *&Edit_Saleback_User = Edit_Contact;
    TKzDBEdit *&Edit_Saleback_Phone = Edit_Phone;
    TKzDBEdit *&Edit_Saleback_Fax = Edit_Fax;
    TKzDBEdit *&Edit_Saleback_Address = Edit_Address;
    TKzDBEdit *&Edit_Saleback_Maker = Edit_Maker;
    TKzDBEdit *&Edit_Saleback_SerialNO = Edit_SerialNO;
    TKzDBEdit *&Edit_UserName = Edit_Owner;
    QPushButton *&KzButton3 = PrintButton;     // print
    QPushButton *&KzButton4 = SchedulerButton; // calendar entry

    // The next number of the series, prefix included.
    static QString NewSerialNO();
};

// The editor on the caller's dataset, shown modally; true when it saved.
// The sales face's ShowSaleback_OrderEditor (the return module's list, the
// customer window's return tab) opens it with the kind of the list.
bool kzShowSaleback_OrderEditor(KzDataSet &DataSet, TSale_OrderEditType EditType, TSale_OrderType Type);
