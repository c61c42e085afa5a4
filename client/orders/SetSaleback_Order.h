#pragma once

#include <QString>

#include <optional>

#include "client/faces/KzSalesServices.h"
#include "client/kit/KzDocumentEditorForm.h"
#include "client/kit/KzDocumentLines.h"
#include "client/orders/KzSalesParty.h"
#include "client/widgets/KzStoragePicker.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class TKzComboBox;
class TKzDBButtonEdit;
class TKzDBCheckBox;
class TKzDBCurrencyEdit;
class TKzDBDateEdit;
class TKzDBEdit;
class TKzDBMemo;
class TKzGrid;

// The sales-return editor: a modal dialog on the caller's return row
// (appended or existing) of a customer or a channel, that edits the returned
// lines, keeps the amount the sum of the lines, numbers a new return, checks
// it and saves the return with its lines in one unit of work that claims the
// number and reads the stored review flag again. A reviewed return opens
// read-only.
class TSetSaleback_OrderForm : public KzDocumentEditorForm
{
    Q_OBJECT
public:
    explicit TSetSaleback_OrderForm(QWidget *AOwner = nullptr);
    ~TSetSaleback_OrderForm() override;

    TSale_OrderEditType Saleback_OrderEditType = SOETNew;
    TSale_OrderType Saleback_OrderType = SOTCustomer;
    bool CanClose = true;
    bool Inited = false;

    // The caller's return dataset (the field dialog's DataSource1).
    KzDataSource *Saleback_OrderDataSource = nullptr;
    KzDataSet Detail_DataSet;
    KzDataSource *Detail_DataSource = nullptr;

    void InitUI() override;
    void InitData() override;
    void FormShow(QObject *Sender) override;
    void StoreUI() override;
    void RestoreUI() override;
    // The save: the checks, the money question, one unit of work.
    void DoAction() override;
    // Closing undoes what is still unsaved in the caller's dataset.
    void CancelAction() override;
    void OKClick() override;
    void CancelClick() override;

    // ---- handlers
    void AddProductClick();
    void EditProductClick();
    void DeleteProductClick();
    void SetGridClick();
    void PartyButtonClick();
    void PartyTyped();
    void PartyChanged();
    void ContactChanged();
    void SpeedButton2Click();
    void KzButton4Click();

    // The next number of the series, prefix included.
    static QString NewSerialNO();

    // ---- controls bound to the return row
    TKzDBButtonEdit *Edit_CustName = nullptr;
    TKzComboBox *Edit_Saleback_User = nullptr;
    TKzDBEdit *Edit_Saleback_Phone = nullptr;
    TKzDBEdit *Edit_Saleback_Fax = nullptr;
    TKzDBEdit *Edit_Saleback_Address = nullptr;
    TKzDBEdit *Edit_Saleback_Maker = nullptr;
    TKzDBEdit *Edit_Saleback_SerialNO = nullptr;
    TKzDBDateEdit *Edit_Date = nullptr;
    TKzComboBox *Edit_CurrencyFormat = nullptr;
    TKzDBMemo *Edit_Memo = nullptr;
    TKzDBCurrencyEdit *Edit_Money = nullptr;
    TKzDBCurrencyEdit *Edit_PayMoney = nullptr;
    TKzDBEdit *Edit_UserName = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    TKzDBCheckBox *Edit_Review = nullptr;
    // Unbound: the warehouse the goods come back into; its key rides with it.
    TKzComboBox *Edit_StorageName = nullptr;

    // ---- the lines
    TKzGrid *KzGrid1 = nullptr;
    KzDocumentLines::Commands LineCommands;
    QAction *AddProduct = nullptr;
    QAction *EditProduct = nullptr;
    QAction *DeleteProduct = nullptr;
    QAction *SetGrid = nullptr;

    QPushButton *KzButton3 = nullptr; // print
    QPushButton *KzButton4 = nullptr; // calendar entry
    QMenu *PrintMenu = nullptr;

private:
    bool readOnly() const override { return Saleback_OrderEditType == SOETReadOnly; }
    bool channel() const { return Saleback_OrderType == SOTChannel; }

    void buildPrintMenu();
    void loadLines();
    // Saleback_Order_Money := the sum of the lines; the warehouse stays
    // while there are lines.
    void updateTotal();
    void applyEditType();
    void lookUpParty(bool userChange);
    void checkEntries();
    void saveInUnit();

    KzDocumentLines m_lines;
    KzSalesParty m_party{false};
    QLabel *m_partyLabel = nullptr;
    QLabel *m_currencyLabel = nullptr;
    QLabel *m_storageLabel = nullptr;
    // The party name the contact list was filled for.
    std::optional<QString> m_lookedUpParty;
    bool m_pickerOpen = false;
    KzStoragePicker m_storagePicker;
};

// The editor on the caller's dataset, shown modally; true when it saved.
// The sales face's ShowSaleback_OrderEditor (the return module's list, the
// customer window's return tab) opens it with the kind of the list.
bool kzShowSaleback_OrderEditor(KzDataSet &DataSet, TSale_OrderEditType EditType, TSale_OrderType Type);
