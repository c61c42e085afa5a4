#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "client/kit/KzColumnRows.h"
#include "client/kit/KzModuleCommands.h"
#include "client/pipeline/MarketManagerDM.h"
#include "client/widgets/TMDIForm.h"

class KzGridCommands;
class QAction;
class QMenu;
class QPlainTextEdit;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TKzGrid;

// The market campaign window: the tree of the user's campaigns (each with
// its open activities, completed activities and contacts) and the page the
// selected node chooses. The campaign data module does the data work and
// keeps the tree in step through IMarketManagerWindow.
class TMarketManagerForm : public TMDIForm, public IMarketManagerWindow
{
    Q_OBJECT
public:
    // What a tree node stands for.
    enum NodeKind { RootNode, MarketNode, ProcessNode, CompletedNode, ContactNode };

    explicit TMarketManagerForm(QWidget *AOwner = nullptr);
    ~TMarketManagerForm() override;

    TMarketManagerDMForm *DM() const { return FDM; }

    // ---- the tree
    // A campaign node with its three sub-nodes under the root.
    QTreeWidgetItem *AddMarketNode(const QString &NodeName);
    // Rebuilds the tree from the module's campaigns and selects the root.
    void CreateMarketTree();
    NodeKind kindOf(const QTreeWidgetItem *node) const;
    // The campaign a node belongs to: its own title, or its parent's.
    static QString marketNameOf(const QTreeWidgetItem *node);
    // The selection handler (only for a node other than the last handled).
    void TreeChange(QTreeWidgetItem *node);
    // Selects the node and runs the selection handler.
    void selectNode(QTreeWidgetItem *node);
    QTreeWidgetItem *marketNode(const QString &MarketName) const;

    // ---- IMarketManagerWindow
    void AddMarketActive(const QString &MarketName) override;
    void RenameMarketNode(const QString &MarketName) override;
    void RemoveMarketNode() override;

    // ---- hooks
    void InitUI() override;
    void ApplyRight() override;
    void FindData() override;
    void RefreshData() override;
    void StoreUI() override;
    void RestoreUI() override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;

    // ---- popups (items set, then the rights)
    void MenuMarketPopup();
    void MenuActivePopup();
    void MenuContactPopup();
    QAction *Command(const QString &name) const;

    // ---- components
    QTreeWidget *MarketTree = nullptr;
    QStackedWidget *PageControl1 = nullptr;
    QWidget *Active = nullptr;
    QWidget *Contact = nullptr;
    QWidget *Remark = nullptr;
    TKzGrid *ActiveGrid = nullptr;
    TKzGrid *ContactGrid = nullptr;
    QPlainTextEdit *Memo_Remark = nullptr;
    QMenu *Menu_Market = nullptr;
    QMenu *Menu_Active = nullptr;
    QMenu *Menu_Contact = nullptr;

    QString FMarketManager_Process;
    QString FMarketManager_Completed;
    QString FMarketManager_Contact;
    QTreeWidgetItem *FCurrentNode = nullptr;

    static QList<KzColumnRow> activeColumns();
    static QList<KzColumnRow> contactColumns();

private:
    void buildTree();
    void buildPages();
    void buildCommands();
    void buildMenus();
    void showPage(QWidget *page, const char *rightClass);
    bool granted(const char *rightClass, int oper) const;
    QTreeWidgetItem *rootNode() const;

    // The module goes with the login; the window may outlive it.
    QPointer<TMarketManagerDMForm> FDM;
    KzModuleCommands m_commands;
    KzGridCommands *m_activeGridCommands = nullptr;
    KzGridCommands *m_contactGridCommands = nullptr;
};
