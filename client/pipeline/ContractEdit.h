#pragma once

#include <QList>
#include <QString>

#include "client/pipeline/ContractManagerDM.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFieldForm.h"

class QCheckBox;
class TKzDropDownComboBox;
class QLabel;
class QPushButton;

// The contract dialog over one row of the caller's contract list (in insert
// or edit state): the head data of a contract with a customer, a supplier or
// a channel. OK checks and saves (kzSaveContract), optionally with the link
// to one sale order; every other way out drops the row's unsaved changes.
// A reviewed contract opens read-only.
class TContractEditForm : public KzFieldForm
{
    Q_OBJECT
public:
    explicit TContractEditForm(QWidget *AOwner = nullptr);
    ~TContractEditForm() override;

    TContractEditType ContractEditType() const { return FContractEditType; }
    void setContractEditType(TContractEditType value) { FContractEditType = value; }
    TContractType ContractType = crtCustomer;
    KzDataSet *SaleDataSet = nullptr;
    QString Sale_Order_ID;
    QString Logname;

    // The number the next new contract gets (shown in the box).
    static QString GetContract_SerialNO();

    void InitUI() override;
    void FormShow(QObject *Sender) override;
    void DoAction() override;
    void CancelAction() override;
    // The tab rights of the kind, then the number box's lock by the option.
    void ApplyRight() override;
    // Every editor of the page read-only, button boxes without their pickers.
    void SetTabReadOnly(QWidget *page);

    // ---- commands
    void PartyButtonClick();
    void PartyChange();
    void ContactButtonClick();
    void OwnerButtonClick();
    void LookupButtonClick(TKzDBButtonEdit *box);
    // A calendar entry for the contract with the party of its kind.
    void CalendarButtonClick();

    // ---- controls
    QWidget *Tab_Main = nullptr;
    QWidget *Tab_Custom = nullptr;
    QWidget *Tab_Describing = nullptr;
    QWidget *Tab_Memo = nullptr;
    TKzDBEdit *Edit_Contract_Name = nullptr;
    TKzDBEdit *Edit_Contract_SerialNO = nullptr;
    TKzDBButtonEdit *Edit_Cust = nullptr; // Contract_Cust_Name
    TKzDBButtonEdit *Edit_Contract_Contact_Name = nullptr;
    TKzDBDateEdit *Edit_Contract_SignDate = nullptr;
    TKzDBDateEdit *Edit_Contract_InureDate = nullptr;
    TKzDBDateEdit *Edit_Contract_EndDate = nullptr;
    TKzDBCurrencyEdit *Edit_Contract_Money = nullptr;
    TKzDBButtonEdit *Edit_Contract_Type = nullptr;
    TKzDBButtonEdit *Edit_User_Name = nullptr;
    TKzDBButtonEdit *Edit_Contract_Execute = nullptr;
    TKzDBEdit *Edit_Quote_Order_ID = nullptr;
    TKzComboBox *Edit_CurrencyFormat = nullptr;
    QLabel *Label_CurrencyFormat = nullptr;
    QList<TKzDBEdit *> Edit_Contract_TextCustom;     // 1 to 3
    QList<TKzDBButtonEdit *> Edit_Contract_Select;   // 1 to 3
    QList<TKzDBDateEdit *> Edit_Contract_DateCustom; // 1 to 2
    TKzDBMemo *Edit_Contract_Describing = nullptr;
    TKzDBMemo *Edit_Contract_Memo = nullptr;
    TKzDBCheckBox *Edit_Contract_Reviewed = nullptr;
    QPushButton *Button_Calendar = nullptr;

private:
    void placeFields();

    TContractEditType FContractEditType = cetNew;
    bool Inited = false;
};

// The countersignature dialog over one Contract_Signatory row: OK saves it.
class TContract_SignatoryEditForm : public KzFieldForm
{
    Q_OBJECT
public:
    explicit TContract_SignatoryEditForm(QWidget *AOwner = nullptr);

    void InitUI() override;
    void InitData() override;
    void DoAction() override;
    void CancelAction() override;

    TKzDropDownComboBox *Edit_Contract_Signatory_User = nullptr;
    TKzDBButtonEdit *Edit_Contract_Signatory_Type = nullptr;
    TKzDBMemo *Edit_Contract_Signatory_Opinion = nullptr;
};

// The module's dialogs as the contract face and data module open them.
class KzContractDialogs : public IKzContractDialogs
{
public:
    void ShowContractEdit(const KzContractEditRequest &Request) override;
    void ShowContract_SignatoryEdit(KzDataSet &DataSet) override;
};

void kzSetContractDialogs();
