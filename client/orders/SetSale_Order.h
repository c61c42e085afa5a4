#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "client/faces/KzSalesServices.h"
#include "client/kit/KzDocumentEditorForm.h"
#include "client/widgets/KzStoragePicker.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzMoney.h"

class KzDataSource;
class QAction;
class QComboBox;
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

// The sale-order editor: a modal dialog on the caller's order row (appended
// or existing) that edits the order's lines, keeps the amount the sum of the
// lines, numbers a new order, checks and saves the order with its lines in
// one unit of work, and mirrors the result into the other open lists. A
// reviewed order opens read-only.
class TSetSale_OrderForm : public KzDocumentEditorForm
{
    Q_OBJECT
public:
    explicit TSetSale_OrderForm(QWidget *AOwner = nullptr);
    ~TSetSale_OrderForm() override;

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

    // The caller's order dataset is attached here (the same source as
    // DataSource1 of the field dialog).
    KzDataSource *Sale_OrderDataSource = nullptr;
    KzDataSet Detail_DataSet;
    KzDataSource *Detail_DataSource = nullptr;
    KzDataSet TempDataSet;

    void InitUI() override;
    void InitData() override;
    void FormShow(QObject *Sender) override;
    void StoreUI() override;
    void RestoreUI() override;
    // The save (checks, the money question, one unit of work, mirroring).
    void DoAction() override;
    // Closing undoes what is still unsaved in the caller's dataset.
    void CancelAction() override;
    // OK: the save; the dialog closes when CanClose, and the caller's
    // dataset stands on the order again.
    void OKClick() override;
    void CancelClick() override;

    // ---- handlers
    void AddProductClick();
    void EditProductClick();
    void DeleteProductClick();
    void SetGridClick();
    void KzDBButtonEdit1PropertiesButtonClick();
    void Edit_Cust_NamePropertiesChange();
    void Edit_Cust_NamePropertiesEditValueChanged();
    void Edit_Sale_Order_UserPropertiesEditValueChanged();
    void Edit_Sale_Order_TypePropertiesButtonClick();
    void SpeedButton2Click();
    void KzButton4Click();

    // Shows the warehouse of the key in Edit_StorageName (a caller that
    // makes an order from a quotation names the quotation's).
    void SetStorageNameByID(const QString &Product_Storage_ID);

    // The next number of the series, prefix included.
    static QString NewSerialNO();

    // ---- controls bound to the order row
    TKzDBButtonEdit *Edit_Cust_Name = nullptr;
    TKzDBDateEdit *Edit_Date = nullptr;
    TKzDBEdit *Edit_SerialNO = nullptr;
    TKzDBEdit *Edit_NO = nullptr;
    TKzDBButtonEdit *Edit_Sale_Order_Type = nullptr;
    TKzComboBox *Edit_Sale_Order_User = nullptr;
    TKzDBEdit *Edit_Phone = nullptr;
    TKzDBEdit *Edit_Fax = nullptr;
    TKzDBEdit *Edit_Sale_Order_Address = nullptr;
    TKzComboBox *Edit_SignUser = nullptr;
    TKzDBDateEdit *Edit_SignDate = nullptr;
    TKzComboBox *Edit_ConsignmentUser = nullptr;
    TKzDBDateEdit *Edit_ConsignmentDate = nullptr;
    TKzDBEdit *Edit_Maker = nullptr;
    TKzDBEdit *Edit_Quote_Order_ID = nullptr;
    TKzDBMemo *Edit_Memo = nullptr;
    TKzDBCurrencyEdit *Edit_Money = nullptr;
    TKzDBCurrencyEdit *Edit_PayMoney = nullptr;
    TKzDBEdit *Edit_User_Name = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    TKzComboBox *Edit_Integral = nullptr;
    QLabel *Label_Integral_1 = nullptr;
    QLabel *Label_Integral_2 = nullptr;
    TKzComboBox *Edit_CurrencyFormat = nullptr;
    TKzDBCheckBox *Edit_Sale_Order_Review = nullptr;
    // Unbound: the warehouse the goods leave from; its key rides with it.
    TKzComboBox *Edit_StorageName = nullptr;

    // ---- the lines
    TKzGrid *KzGrid1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *AddProduct = nullptr;
    QAction *EditProduct = nullptr;
    QAction *DeleteProduct = nullptr;
    QAction *SetGrid = nullptr;

    QPushButton *KzButton3 = nullptr; // print
    QPushButton *KzButton4 = nullptr; // calendar entry
    QMenu *PrintMenu = nullptr;

private:
    bool readOnly() const override { return Sale_OrderEditType == SOETReadOnly; }
    bool channel() const { return Sale_OrderType == SOTChannel; }

    void initPoints();
    void loadLines();
    void copyLines(const KzDataSet &source);
    // Appends a line for the order from a row of picked or copied lines.
    void appendLine(const KzDataSet &source, const QStringList &fields);
    // Sale_Order_Money := the sum of the lines; the warehouse stays while
    // there are lines.
    void updateTotal();
    void applyEditType();
    void fillContacts(const QStringList &contacts);

    // The save's parts.
    void checkEntries();
    void saveInUnit(bool newOrder);
    void mirrorIntoSalesModule(const QString &id);

    QLabel *m_partyLabel = nullptr;
    QLabel *m_currencyLabel = nullptr;
    QLabel *m_storageLabel = nullptr;
    // The party name the contact lists were filled for.
    std::optional<QString> m_lookedUpParty;
    bool m_pickerOpen = false;
    KzStoragePicker m_storagePicker;
};

// The face's ShowSale_OrderEditor: the editor on the request's dataset,
// shown modally.
void kzShowSale_OrderEditor(const KzSale_OrderEditorRequest &request);
