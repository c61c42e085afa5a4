#pragma once

#include <QDate>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "client/core/DM_Root.h"
#include "client/core/KzDataModule.h"
#include "client/kit/KzModuleCommands.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzMoney.h"

class KzDataSource;
class QAction;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TKzGrid;

enum TChangeStorageType { CSTStock = 0, CSTShipment = 1 };

// The dialogs the product data module asks for (kzModuleDialogs().ask); the
// products module's registration answers them (kzAddProductsDialogs).
// A product type on the type list's row being inserted or edited; `saved`
// says whether the editor saved it.
struct KzProductTypeEditing
{
    bool saved = false;
};
// A new product of the type, or the stored product (only looked at with
// `view`); the saved row is copied into `list`.
struct KzProductEditing
{
    KzDataSet &list;
    QString productID; // empty: a new product
    QString typeID;
    QString typeName;
    bool view = false;
};
// Stock taken into or shipped out of a warehouse for the listed product.
struct KzStockChangeEditing
{
    TChangeStorageType kind = CSTStock;
};
// The warehouse list's row being inserted or edited.
struct KzWarehouseEditing
{
    KzDataSet &warehouses;
};
// Who may use the warehouse, into the rights list.
struct KzWarehouseRightsEditing
{
    QString warehouseID;
    KzDataSet &rights;
};
// The products over and under their stock limits, shown.
struct KzStockLimitShowing
{
    KzDataSet &upper;
    KzDataSet &lower;
};

// The data module behind the product window: the type tree's rows, the
// products of the chosen type, the current product's stock rows and the
// serials of the current stock row, the stock journal, the warehouses and
// who may use them, and the stock search. Its commands create, edit and
// delete types, products and warehouses and move stock by hand; the
// editors of the module use the registry's one instance.
class TProductManagerDMForm : public TDM_RootForm
{
    Q_OBJECT
public:
    static constexpr const char *RegistryName = "ProductManagerDMForm";
    // Delays of the detail loads after a move in a list.
    static constexpr int StockRowsDelayMs = 100; // Timer1
    static constexpr int RightsDelayMs = 200;    // Timer2
    static constexpr int SerialsDelayMs = 100;   // Timer3

    // Needs DM_ClientForm and DM_DataAccessForm: runs InitData.
    explicit TProductManagerDMForm(QObject *owner = nullptr);
    ~TProductManagerDMForm() override;

    // The registry's one instance, made on first use.
    static TProductManagerDMForm *Instance() { return kzDataModule<TProductManagerDMForm>(); }

    // Warehouses, types, an empty product list and an empty journal.
    void InitData() override;

    // ---- lists
    // The products of the node's type and its whole subtree; the root or no
    // node leaves the list as it is (only its filter goes off).
    void FilterProduct(QTreeWidgetItem *ATreeNode);
    void SearchProduct(const QString &Keyword);
    void SearchProductByStorageInfo(const QString &Keyword);
    // The journal between two dates, or the whole journal (nullopt); users
    // outside the system group see only their warehouses' rows.
    void LoadJournal(const std::optional<std::pair<QDate, QDate>> &period);
    // The stock rows of the current product (Timer1's work).
    void GetProduct_Num();

    // ---- types (the type editor's OK and close)
    void SaveTypeData();
    void CancelTypeData();

    // ---- manual stock movement (the stock dialog)
    // The stock row of the current product in the warehouse: created (in a
    // unit of its own) when missing, loaded with the product's other stock
    // rows and made current. Returns its key.
    QString PositionOnStorage(const QString &StorageID);
    // Records one movement of the current product on the current stock row:
    // positive ANum in, negative out. All or nothing; on failure the stock
    // rows and serials are reloaded before the error passes on.
    void SaveChangeStorageInfo(KzMoney APrice, KzMoney ANum, const QString &AStorageID, const QString &AStorageName,
                               const QString &AMemo, const KzDataSet &AProduct_Serial);

    // The stock-limit check; needs no instance. The main window runs it at
    // start without the all-clear message.
    static void CheckProductStateEx(bool IsShowMessage);

    // ---- commands (rows of the module's command table)
    void NewType();
    void EditType();
    void DeleteType();
    void NewProduct();
    void EditProduct();
    void DeleteProduct();
    void ChangeStorage_Stock();
    void ChangeStorage_Shipment();
    void CheckProductState();
    void AddMulti_Storage();
    void EditMulti_Storage();
    void DeleteMulti_Storage();
    void StorageRight();

    // The over-stock and shortage rows of the last stock-limit check that
    // found any: the stock-limit window lists them.
    static KzDataSet &UpperlimitRows();
    static KzDataSet &LowerlimitRows();

    // The command of the name ("NewType"); null for an unknown name.
    QAction *Action(const QString &name) const;
    KzModuleCommands &Commands() { return m_commands; }

    // ---- datasets
    KzDataSet Product_TypeDataSet;
    KzDataSet Product_DataSet;
    KzDataSet ChangeStorage_DataSet;
    KzDataSet Product_NumDataSet;
    KzDataSet Product_Serial_DataSet;
    KzDataSet Multi_StorageDataSet;
    KzDataSet Storage_RightDataSet;
    KzDataSet ProductStorageDataSet;
    KzDataSet tempDataSet;

    KzDataSource *Product_TypeSource = nullptr;
    KzDataSource *Product_Source = nullptr;
    KzDataSource *ChangeStorage_Source = nullptr;
    KzDataSource *Product_NumSource = nullptr;
    KzDataSource *Product_Serial_Source = nullptr;
    KzDataSource *Multi_StorageSource = nullptr;
    KzDataSource *Storage_RightSource = nullptr;
    KzDataSource *ProductStorageSource = nullptr;

    QTimer *Timer1 = nullptr; // stock rows of the current product
    QTimer *Timer2 = nullptr; // rights of the current warehouse
    QTimer *Timer3 = nullptr; // serials of the current stock row

    // ---- what the window lends the module
    // The type tree the type commands act on (its current node).
    QPointer<QTreeWidget> TypeTree;
    // The product grid: without its context menu, products open read-only.
    QPointer<TKzGrid> ProductGrid;
    // Shows or hides the stock panel (with its splitter) and the serial panel.
    std::function<void(bool)> ShowStockPanel;
    std::function<void(bool)> ShowSerialPanel;
    // Gives a type node added to the tree the window's type images.
    std::function<void(QTreeWidgetItem *)> SetNodeImage;

private:
    void createDataSources();
    void createTimers();
    void createCommands();
    void connectScrollEvents();

    // ---- scrolling and the delayed detail loads
    void productScrolled(KzDataSet &products);
    void loadSerials();      // Timer3
    void loadStorageRight(); // Timer2
    // The product whose stock rows are shown: the current row of the list
    // that moved last (the product list or the stock search).
    QString currentStockProductID() const;
    bool currentProductUsesSerial() const;

    // ---- types
    // The ids of the node's type and its whole subtree, each child's subtree
    // before the child and the node last.
    static QStringList subtreeTypeIDs(QTreeWidgetItem *node);
    void removeTypeSubtreeLocally(QTreeWidgetItem *node);

    // ---- products
    void runChangeStorage(int kind);
    void refreshListedTotal(const QVariant &productID);

    // ---- movements
    // After a movement or its failure: the stock rows again, on that row,
    // and its serials.
    void reloadStockRows(const QString &numID);
    void refreshProductCost(const QString &productID);
    void ensureJournalStructure();

    // Products whose stock rows are listed: the dataset that scrolled last.
    KzDataSet *m_stockProducts = nullptr;
    KzModuleCommands m_commands;
};
