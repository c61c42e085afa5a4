#pragma once

#include <QHash>
#include <QString>

#include <optional>

#include "client/core/KzProductRowsPricing.h"
#include "client/faces/KzProductLineKinds.h"
#include "client/kit/KzModuleCommands.h"
#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzMoney.h"

class KzDataSource;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class TKzCheckBox;
class TKzDBCurrencyEdit;
class TKzEdit;
class TKzGrid;
struct KzGridColumn;

// Prices several chosen products at once: one editable row per product, the
// history of the current row's product, and a batch mode that gives every row
// one quantity and one discount. OK writes the rows with a quantity into the
// picker's chosen lines (TargetData); Cancel leaves them untouched.
class TProduct_AddBymoreFrom : public TSetForm
{
    Q_OBJECT
public:
    explicit TProduct_AddBymoreFrom(QWidget *AOwner = nullptr);

    TSelect_ProductType Select_ProductType = SPTSale;
    QString Cust_ID;
    QString Provide_ID;
    QString StorageID;
    // The picker's chosen lines; not owned.
    KzDataSet *TargetData = nullptr;

    // The rows being priced (the chosen-line columns) and the history of the
    // current row's product.
    KzDataSet ClientDataSet1;
    KzDataSet ClientDataSet2;

    // Appends the current product of a product list (the picker's listed
    // products) as a row to price: its sales price, quantity 0, total 0,
    // full price.
    void AppendProduct(const KzDataSet &Products);

    // ---- what the controls do
    // Batch mode on or off (the tick KzCheckBox1).
    void KzCheckBox1Click();
    // Every row the discount of ed_Agio; every row the quantity of ed_Num.
    void bn_AgioClick();
    void bn_NumClick();
    // The serial numbers of the current row.
    void KzButton1Click();
    // A double click on the history: its price becomes the current row's.
    void HistoryPick();
    // The checks of batch mode, then the rows with a quantity into TargetData.
    void DoAction() override;
    // Timer1: the history of the current row's product and the serial button.
    void Timer1Timer();

    void InitUI() override;
    void FormShow(QObject *Sender) override;
    void RestoreUI() override;
    void StoreUI() override;

    // The list price of the current row: the price it was added with.
    KzMoney ListPrice() const;

    TKzGrid *KzGrid1 = nullptr;
    QGroupBox *GroupBox_History = nullptr;
    TKzGrid *KzGrid2 = nullptr;
    TKzCheckBox *KzCheckBox1 = nullptr;
    QLabel *Label_Num = nullptr;
    TKzEdit *ed_Num = nullptr;
    QPushButton *bn_Num = nullptr;
    QLabel *Label_Agio = nullptr;
    TKzDBCurrencyEdit *ed_Agio = nullptr;
    QPushButton *bn_Agio = nullptr;
    QPushButton *KzButton1 = nullptr; // serial numbers
    QPushButton *Button_OK = nullptr;
    QPushButton *Button_Cancel = nullptr;
    QTimer *Timer1 = nullptr;
    QMenu *PopupMenu1 = nullptr;

private:
    KzModuleCommands m_commands; // the grid menu's items
    void createGrids();
    void createHistoryColumns();
    void cellEdited(const KzGridColumn &column);
    KzPricedRow currentRow() const;
    void writeRow(const KzPricedRow &row);
    void rememberListPrice();
    std::optional<KzMoney> batchDiscount() const;
    // Runs `apply` on every row from the first, the grid detached meanwhile.
    template <typename Apply>
    void forEveryRow(Apply apply);
    void copyIntoTarget();
    void updateSerialButton();

    KzProductRowsPricing m_pricing;
    KzDataSource *DataSource1 = nullptr;
    KzDataSource *DataSource2 = nullptr;
    // Each row's list price by product: every discount applies to it.
    QHash<QString, KzMoney> m_listPrices;
    bool m_saleHistory = true;
};
