#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "client/kit/KzModuleCommands.h"
#include "client/widgets/TMDIForm.h"

class KzGridCommands;
class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeWidgetItem;
class QWidget;
class TKzDateEdit;
class TKzGrid;
class TKzTreeView;
class TProductManagerDMForm;

// The products and stock window: the type tree beside the products of the
// chosen type with their stock rows and serials, the stock journal, the
// warehouses with their users, and the stock search. The data and the
// commands are the product data module's; the window builds the tree, hangs
// the commands into its menus and buttons and applies the user's rights.
// Closing it frees it.
class TProductManagerForm : public TMDIForm
{
    Q_OBJECT
public:
    static constexpr const char *LogName = "InsertLog_Product";
    // The tree's images: the root, a type, a type while selected.
    static constexpr int RootImage = 0;
    static constexpr int TypeImage = 1;
    static constexpr int TypeSelectedImage = 2;
    // The item data role holding a node's image index (and the selected one
    // at the next role).
    static constexpr int ImageRole = Qt::UserRole + 40;
    // The default warehouse cannot be deleted.
    static constexpr const char *DefaultStorageId = "1";

    explicit TProductManagerForm(QWidget *AOwner = nullptr);
    ~TProductManagerForm() override;

    // ---- hooks of the window base
    void InitUI() override;
    void ApplyRight() override;
    void StoreUI() override;
    void RestoreUI() override;
    void RefreshData() override;
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;

    // Builds the type tree anew from the data module's type rows.
    void CreateTree();
    // A type node's images (the root keeps its own).
    static void SetNodeImage(QTreeWidgetItem *ANode);
    // The image index a node shows (selected: while it is the current one).
    static int NodeImage(const QTreeWidgetItem *ANode, bool selected = false);

    // ---- control events
    void SearchProductClick();     // KzButton4
    void SearchStorageInfoClick(); // KzButton6
    void SearchJournalClick();     // KzButton1: the journal between the dates
    void ShowWholeJournalClick();  // KzButton2
    // The states of the product menu's commands, as its popup sets them.
    void PrepareProductMenu();
    // The states of the warehouse menu's commands.
    void PrepareStorageMenu();
    void ProductGridDoubleClick();

    // The window's own command of the name (Stock, Shipment and the grid
    // commands), else the data module's ("NewType"...); null when neither.
    QAction *Command(const QString &name) const;
    TProductManagerDMForm *DM() const;

    // ---- controls (component names as the members)
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet_Product = nullptr;
    QWidget *TabSheet_Storage = nullptr;
    QWidget *TabSheet_Multi_Storage = nullptr;
    QWidget *TabSheet_StorageInfo = nullptr;

    TKzTreeView *KzTreeView1 = nullptr;
    QLineEdit *KzEdit2 = nullptr;
    QPushButton *KzButton4 = nullptr;
    QPushButton *KzButton5 = nullptr;
    QSplitter *Splitter2 = nullptr; // the product grid over the stock panel
    QPointer<TKzGrid> KzGrid1;      // products
    QWidget *Panel2 = nullptr;      // stock panel
    QPointer<TKzGrid> KzGrid6;      // stock rows
    QWidget *Panel3 = nullptr;      // serial panel
    QPointer<TKzGrid> KzGrid3;      // serials

    TKzDateEdit *KzDateEdit1 = nullptr;
    TKzDateEdit *KzDateEdit2 = nullptr;
    QPushButton *KzButton1 = nullptr;
    QPushButton *KzButton2 = nullptr;
    QPointer<TKzGrid> KzGrid2; // journal

    QPointer<TKzGrid> KzGrid4; // warehouses
    QPointer<TKzGrid> KzGrid5; // users of the current warehouse

    QLineEdit *KzEdit3 = nullptr;
    QPushButton *KzButton6 = nullptr;
    QPointer<TKzGrid> KzGrid7; // stock search

    QMenu *MenuType = nullptr;
    QMenu *MenuProduct = nullptr;
    QMenu *MenuStorage = nullptr;
    QMenu *Menu_Multi_Storage = nullptr;
    QMenu *Menu_Right = nullptr;
    QMenu *Menu_StorageInfo = nullptr;

private:
    void buildProductPage();
    void buildJournalPage();
    void buildStoragePage();
    void buildStorageInfoPage();
    void buildCommands();
    void buildMenus();
    void bindDataModule();
    QMenu *makeMenu(const QString &name, const QStringList &items);
    void popupOn(QWidget *view, QMenu *menu, const QPoint &pos, void (TProductManagerForm::*prepare)());
    // The grids whose layouts the window keeps.
    QList<TKzGrid *> layoutGrids() const;
    bool systemRight(const QString &rightClass) const;

    QPointer<TProductManagerDMForm> m_dm;
    KzModuleCommands m_ownCommands;
    KzGridCommands *m_productGridCommands = nullptr;
    KzGridCommands *m_journalGridCommands = nullptr;
    KzGridCommands *m_storageInfoGridCommands = nullptr;
    bool m_goodsRight = true;
};
