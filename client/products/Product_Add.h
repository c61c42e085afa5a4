#pragma once

#include <QString>

#include <optional>

#include "client/core/KzProductLinePricing.h"
#include "client/faces/KzProductsServices.h"
#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzMoney.h"

class KzDataSource;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class TKzDBCheckBox;
class TKzDBCurrencyEdit;
class TKzDBEdit;
class TKzEdit;
class TKzGrid;
class TKzLabel;

// The order-line dialog: prices one line of an order or quotation for one
// product (unit price, discount, quantity, total, serial numbers) and
// proposes them from the product and the party's reviewed history. It saves
// nothing: the caller copies the results into its own lines.
class TProduct_AddForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TProduct_AddForm(QWidget *AOwner = nullptr);

    // Set by the caller before showing.
    QString Product_ID;
    QString Cust_ID;
    QString Provide_ID;
    // The line's unit price; -1: none given.
    KzMoney Product_Price = KzMoney::fromUnits(-KzMoney::Scale);
    // The line's discount percent; -1 marks a new line.
    KzMoney Product_Agio = KzMoney::fromUnits(KzMoney::Scale);
    TSelect_ProductType Select_ProductType = SPTSale;
    QString Product_Serial;
    QString Product_Storage_ID;
    // An existing line's quantity text and total, stored before showing.
    void PresetLine(const QString &quantityText, std::optional<KzMoney> total);

    // Read by the caller after the dialog closed: true after OK.
    bool Succeed = false;
    // The product row; after OK its Product_Price is the final unit price.
    KzDataSet ClientDataSet2;
    // The product's stock row in the warehouse.
    KzDataSet ClientDataSet1;
    KzDataSet CustomerDataSet;
    KzDataSet ProvideDataSet;
    QString QuantityText() const;
    std::optional<KzMoney> Total() const;
    std::optional<KzMoney> Discount() const;

    void InitUI() override;
    void FormShow(QObject *Sender) override;
    void DoAction() override;

    // The history view shown for the dialog's kind of document.
    TKzGrid *shownHistoryView() const;

    TKzDBEdit *Edit_Product_SerialNO = nullptr;
    TKzDBEdit *Edit_Product_Name = nullptr;
    TKzDBEdit *Edit_Product_Type_Name = nullptr;
    TKzDBEdit *Edit_Product_Spec = nullptr;
    TKzDBEdit *Edit_Product_Unit = nullptr;
    TKzDBEdit *Edit_Product_Memo = nullptr;
    // The stock amount in the order's warehouse; empty without a stock row.
    TKzLabel *cxDBLabel6 = nullptr;
    TKzDBCheckBox *KzDBCheckBox1 = nullptr;
    QLabel *Label_Product_SourcePrice = nullptr;
    TKzDBCurrencyEdit *cxCurrencyEdit4 = nullptr; // list price, hidden
    TKzDBCurrencyEdit *cxCurrencyEdit5 = nullptr; // unit price
    TKzDBCurrencyEdit *cxCurrencyEdit3 = nullptr; // discount percent
    TKzEdit *KzEdit1 = nullptr;                   // quantity
    TKzDBCurrencyEdit *cxCurrencyEdit2 = nullptr; // total
    QPushButton *KzButton3 = nullptr;             // serial numbers
    QPushButton *KzButton1 = nullptr;             // OK
    QPushButton *KzButton2 = nullptr;             // Cancel
    QGroupBox *Group_History = nullptr;
    // The history grid: one of its two views shows.
    QStackedWidget *KzGrid1 = nullptr;
    TKzGrid *SaleOrderView = nullptr;
    TKzGrid *StockOrderView = nullptr;

private:
    void buildHistoryViews();
    void applyKindCaptions();
    void loadRows();
    void startPricing();
    // The pricing's values into the boxes that show other values; what the
    // user is typing stays as typed.
    void showPricing();
    void connectBoxes();
    void pickHistoryRow();
    void editSerials();
    bool checkLine();
    KzDataSet &historyDataSet();
    bool usesSaleHistory() const;

    KzProductLinePricing m_pricing;
    KzDataSource *ProductSource = nullptr;
    KzDataSource *CustomerSource = nullptr;
    KzDataSource *ProvideSource = nullptr;
    QLabel *Label_Price = nullptr;
    QLabel *Label_Agio = nullptr;
    QLabel *Label_Num = nullptr;
    QLabel *Label_Total = nullptr;
    QLabel *Label_StorageNum = nullptr;
    QList<QLabel *> m_productLabels;
    // Set while the dialog writes the boxes, so their change signals do not
    // feed the values back as typed ones.
    bool m_showing = false;
};

// Opens the dialog modally as an editor does, with the request's values.
KzProductLineResult kzEditProductLine(const KzProductLineRequest &request);
