#pragma once

#include <QString>

#include "client/faces/KzProductsServices.h"
#include "client/kit/KzModuleCommands.h"
#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidgetItem;
class QWidget;
class TKzComboBox;
class TKzEdit;
class TKzGrid;
class TKzTreeView;
class TProduct_AddForm;

// The product picker: lists the products of one warehouse by type or by
// keyword and collects the chosen lines, each priced through the order-line
// dialog, several at once through the batch dialog. It saves nothing: after
// OK the caller turns TargetDataSet's rows into lines of its own document.
class TSelect_ProductForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TSelect_ProductForm(QWidget *AOwner = nullptr);

    QString Cust_ID;
    QString Provide_ID;
    TSelect_ProductType Select_ProductType = SPTSale;
    // Storage transfers: a type lists only products that keep stock.
    bool UsedStorage = false;
    // The document's warehouse; setting it re-reads the types and rebuilds
    // the tree.
    void SetDefaultStorageID(const QString &Value);
    QString DefaultStorageID() const { return FDefaultStorageID; }

    // The listed products, the chosen lines (the result) and the types.
    KzDataSet SourceDataSet;
    KzDataSet TargetDataSet;
    KzDataSet Product_TypeDataSet;

    // Lists the products of a type node: none for no node, the list as it
    // stands for the root (all types would be every product).
    void ListByType(const QTreeWidgetItem *node);
    // Lists the products holding the keyword box's text, of any type.
    void Search();
    // The ">" button: the current product through the order-line dialog, or
    // the selected ones (two or more) through the batch dialog.
    void Product_Add();
    // Prices the current chosen line again in the order-line dialog.
    void Product_Edit();
    // The "<" button: removes the selected chosen lines.
    void Product_Delete();

    void InitUI() override;
    void FormShow(QObject *Sender) override;
    void StoreUI() override;
    void RestoreUI() override;

    // ---- controls (component names as the members)
    QLabel *Label1 = nullptr;
    TKzEdit *KzEdit1 = nullptr;       // keyword
    QPushButton *KzButton1 = nullptr; // search
    QWidget *Panel_Storage = nullptr; // hidden: the warehouse is the caller's
    TKzComboBox *KzComboBox1 = nullptr;
    TKzTreeView *KzTreeView1 = nullptr;
    TKzGrid *KzGrid1 = nullptr; // listed products (view KzGrid1DBTableView1)
    QPushButton *Button_Add = nullptr;
    QPushButton *Button_Delete = nullptr;
    TKzGrid *cxGrid1 = nullptr;       // chosen lines (view cxGridDBTableView1)
    QPushButton *KzButton2 = nullptr; // OK
    QPushButton *KzButton3 = nullptr; // Cancel
    QMenu *PopupMenu1 = nullptr;      // of the product list
    QMenu *PopupMenu2 = nullptr;      // of the chosen lines

private:
    KzModuleCommands m_commands; // the grid menus' items
    void readProductList(const QString &queryName, const QVariantList &params, const QVariantList &values);
    void createTree();
    void addOne();
    void addSeveral(const QList<int> &rows);
    // Copies what the line dialog gave (after OK) into the current chosen line.
    void takeLine(const TProduct_AddForm &dialog, bool newLine);
    void showPriceColumn();
    void chooseStorage(const QString &name);

    KzDataSource *SourceDataSource = nullptr;
    KzDataSource *TargetDataSource = nullptr;
    QString FDefaultStorageID;
    QString FProduct_Storage_ID;
};

// Opens the picker modally as an editor does; Lines gets the chosen lines.
bool kzSelectProducts(const KzProductPickRequest &request, KzDataSet &Lines);
