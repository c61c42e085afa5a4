#pragma once

#include <QString>

#include <optional>

#include "client/faces/KzProductsServices.h"
#include "client/faces/KzReportServices.h"
#include "client/kit/KzDocumentEditorForm.h"
#include "client/kit/KzDocumentLines.h"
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
class TSystemOptions;

// What tells a purchase order's editor from a purchase return's: its tables
// and columns, its numbering, its texts and the names of its controls. The
// two documents are written the same way otherwise.
struct KzPurchaseDocumentKind
{
    const char *form;        // "SetStock_OrderForm": object name and text prefix
    const char *prefix;      // "Stock": <prefix>_ID, <prefix>_SerialNO, <prefix>_Money …
    const char *detailQuery; // the lines of one document
    const char *serialKind;  // the numbering's option key
    const char *ownerField;  // the purchaser (user name) column
    const char *logName;
    KzPrintDocument printDocument; // what the print menu prints
    TSelect_ProductType lineKind;
    bool quoteLines; // a new document may take a quotation's lines
    bool (*autoNumbered)(const TSystemOptions &options);
    // Object names that differ between the two editors.
    const char *dateBox;
    const char *serialBox;
    const char *ownerBox;
    const char *reviewBox;
    const char *okButton;
    const char *cancelButton;
    const char *printButton;
    const char *calendarButton;
    // Text keys of the checks, the money question and the read-only caption.
    const char *provideIsEmpty;
    const char *dateIsEmpty;
    const char *moneyIsEmpty;
    const char *payMoneyIsEmpty;
    const char *moneyQuestion;
    const char *viewCaption;
};

// The editor of a purchase document on the caller's row (appended or
// existing): the supplier and a contact, the warehouse, the lines with the
// amount as their sum, numbering, checks and the money question, then the
// document with its lines saved in one unit of work that claims the number
// and re-reads the stored state. A reviewed document opens read-only.
class KzPurchaseDocumentForm : public KzDocumentEditorForm
{
    Q_OBJECT
public:
    KzPurchaseDocumentForm(const KzPurchaseDocumentKind &kind, QWidget *AOwner);
    ~KzPurchaseDocumentForm() override;

    TStock_OrderType DocumentType = SOTNew;
    QString Quote_ID;
    QString ReNewID;
    bool CanClose = true;
    bool Inited = false;

    KzDataSource *OrderDataSource = nullptr;
    KzDataSet Detail_DataSet;
    KzDataSource *Detail_DataSource = nullptr;
    KzDataSet TempDataSet;

    void InitUI() override;
    void InitData() override;
    void FormShow(QObject *Sender) override;
    void StoreUI() override;
    void RestoreUI() override;
    // The save: the supplier resolved by its name, the checks, the money
    // question, one unit of work.
    void DoAction() override;
    // Closing undoes what is still unsaved in the caller's dataset.
    void CancelAction() override;
    void OKClick() override;
    void CancelClick() override;

    void AddProductClick();
    void EditProductClick();
    void DeleteProductClick();
    void SetGridClick();
    void ProvideButtonClick();
    void ProvideTyped();
    void ProvideChanged();
    void ContactChanged();
    void UserButtonClick();
    void SchedulerClick();

    // Shows the warehouse of the key (a quotation's, preset by its caller).
    void SetStorageNameByID(const QString &Product_Storage_ID);
    // The next number of the series, prefix included.
    QString NewSerialNO() const;

    TKzDBButtonEdit *Edit_Provide = nullptr;
    TKzComboBox *Edit_Contact = nullptr;
    TKzDBEdit *Edit_Phone = nullptr;
    TKzDBEdit *Edit_Fax = nullptr;
    TKzDBEdit *Edit_Address = nullptr;
    TKzDBDateEdit *Edit_Date = nullptr;
    TKzDBEdit *Edit_SerialNO = nullptr;
    TKzComboBox *Edit_CurrencyFormat = nullptr;
    TKzDBEdit *Edit_Maker = nullptr;
    TKzDBEdit *Edit_Quote_Order_ID = nullptr; // purchase orders only
    TKzDBMemo *Edit_Memo = nullptr;
    TKzDBCurrencyEdit *Edit_Money = nullptr;
    TKzDBCurrencyEdit *Edit_PayMoney = nullptr;
    TKzDBEdit *Edit_Owner = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    TKzDBCheckBox *Edit_Review = nullptr;
    // Unbound: the warehouse; its key rides with it.
    TKzComboBox *Edit_StorageName = nullptr;

    TKzGrid *KzGrid1 = nullptr;
    KzDocumentLines::Commands LineCommands;
    QAction *AddProduct = nullptr;
    QAction *EditProduct = nullptr;
    QAction *DeleteProduct = nullptr;
    QAction *SetGrid = nullptr;

    QPushButton *PrintButton = nullptr;
    QPushButton *SchedulerButton = nullptr;
    QMenu *PrintMenu = nullptr;

protected:
    const KzPurchaseDocumentKind &kind() const { return m_kind; }

private:
    QString field(const char *item) const;
    QString textKey(const QString &item) const;
    QString idField() const { return field("ID"); }
    bool readOnly() const override { return DocumentType == SOTReadOnly; }

    void buildPrintMenu();
    void loadLines();
    void updateTotal();
    void applyDocumentType();
    void lookUpContacts(bool userChange);

    void resolveProvide();
    void checkEntries();
    void saveInUnit();

    const KzPurchaseDocumentKind &m_kind;
    KzDocumentLines m_lines;
    QLabel *m_currencyLabel = nullptr;
    QLabel *m_storageLabel = nullptr;
    std::optional<QString> m_lookedUpProvide;
    bool m_pickerOpen = false;
    KzStoragePicker m_storagePicker;
};
