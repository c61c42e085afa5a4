#pragma once

#include <QPointer>
#include <QWidget>

#include "client/kit/KzColumnRows.h"
#include "client/kit/KzDetailTabPages.h"
#include "client/partners/PartyManagerDM.h"
#include "client/widgets/TMDIForm.h"

class KzGridCommands;
class QAction;
class QLineEdit;
class QMenu;
class QSplitter;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// What a node of a party tree carries: its kind, the column or preset key,
// and for a group value the value. Party windows add kinds of their own
// from PartyNodeOwn on.
enum PartyNodeType {
    tntRoot,
    tntMyGroup,
    tntMyQuery,
    tntCustomQuery,
    tntTypePoint,
    tntEndPoint,
    tntSystemQuery,
    PartyNodeOwn = 100
};

// The detail tabs of a party window: a tab switch starts the data module's
// detail timer instead of loading at once, so a burst of switches and moves
// loads once.
template <typename DM, typename Tab>
class KzPartyDetailTabs : public KzDetailTabs<DM, Tab>
{
public:
    KzPartyDetailTabs(DM &dm, QWidget *parent)
        : KzDetailTabs<DM, Tab>(dm, DM::tabRows(), parent, [&dm] { return QVariant(dm.CurrentPartyID()); })
    {
    }

protected:
    void loadRow(int) override { this->module().StartDetailTimer(); }
};

// The base of the supplier and channel windows: the keyword box and the
// tree on the left, the party list over the detail tabs on the right, the
// list's popup menu, the batch update and the grids' layouts.
class TPartyManagerForm : public TMDIForm
{
    Q_OBJECT
public:
    TPartyManagerForm(TPartyManagerDMForm *dm, const QList<KzColumnRow> &listColumns, QWidget *owner);

    // (Re)builds the tree from the group-info rows; selects the own preset of
    // parties to contact today unless the opening list is hidden.
    void CreateTree();
    // Lists the parties of the name (the data scope's).
    void ShowByName(const QString &name);
    // Lists the parties the keyword finds; an empty keyword changes nothing.
    void Search(const QString &keyword);
    // The batch update of one column over the list.
    void BatchEdit();
    void StoreUI() override;
    void RestoreUI() override;

    TPartyManagerDMForm *partyDM() const { return m_partyDM; }

    QTreeWidget *KzTreeView1 = nullptr;
    QLineEdit *SearchEdit = nullptr;
    TKzGrid *KzGrid1 = nullptr;
    KzDetailTabPages *Tabs = nullptr;
    KzGridCommands *GridCommands = nullptr;
    QMenu *ListMenu = nullptr;

    static constexpr int KindRole = Qt::UserRole;
    static constexpr int TypeNameRole = Qt::UserRole + 1;
    static constexpr int NameRole = Qt::UserRole + 2;
    static constexpr int ExpandedRole = Qt::UserRole + 3;
    static QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &caption, int kind,
                                    const QString &typeName = QString(), const QString &name = QString(),
                                    bool expanded = true);
    static int kindOf(const QTreeWidgetItem *node);

protected:
    // The command buttons above the list, bound to the data module's actions.
    QToolButton *addCommandButton(const QString &name, const QString &captionKey);
    // Where the window's detail tabs go (below the list).
    QSplitter *detailSplitter() const { return m_right; }
    // The list's popup menu: the commands by name (a separator for an empty
    // name), then print, export and the layout commands.
    void buildListMenu(const QStringList &commands);
    // Short messages need the module right of "rcNoteSend", mail and the
    // mail search that of "rcMail"; all of them a party row.
    void applyMessagingRights(bool rows);
    // After the tabs are made: the data module's data, the tree, the rights.
    void finishSetup();

    // The window's own action of the name (its data module's).
    virtual QAction *action(const QString &name) const = 0;
    // Branches the window adds to the tree's root after the three of every
    // party window.
    virtual void extendTree(QTreeWidgetItem *root) { Q_UNUSED(root); }
    // A node of the window's own kinds was expanded or selected.
    virtual void expandOwnNode(QTreeWidgetItem *node) { Q_UNUSED(node); }
    virtual void selectOwnNode(QTreeWidgetItem *node) { Q_UNUSED(node); }
    // A group node of the own branch opened: true when the window filled it
    // itself (not from the column's lookup list).
    virtual bool fillOwnGroup(QTreeWidgetItem *node)
    {
        Q_UNUSED(node);
        return false;
    }

    TPartyManagerDMForm *m_partyDM = nullptr;

private:
    void buildTreeBranch(QTreeWidgetItem *branch, const QString &fieldValue, bool groups);
    void fillGroupNode(QTreeWidgetItem *node);
    void selectNode(QTreeWidgetItem *node);
    QList<TKzGrid *> layoutViews() const;

    QWidget *m_bar = nullptr;
    QSplitter *m_right = nullptr;
    // The commands follow the list: every load and every move of its
    // current row applies the rights again once the event loop turns (a
    // burst of moves, as a loop over the rows, applies them once).
    QTimer *m_commandStates = nullptr;
    QTreeWidgetItem *m_lastNode = nullptr;
};
