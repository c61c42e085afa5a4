#pragma once

#include <QList>
#include <QPointer>
#include <QPushButton>

#include "client/admin/RightDM.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/TMDIForm.h"

class QCheckBox;
class QMenu;
class QScrollArea;

// The rights window: the operators, the operation rights of each group (a
// matrix of check boxes made from the right-class vocabulary) and the data
// scope of each group. Its data and commands are the rights data module's
// ("RightDMForm", kept until the next login); the window turns box clicks
// into right values and stores them at once.
class TRightForm : public TMDIForm
{
    Q_OBJECT
public:
    explicit TRightForm(QWidget *AOwner = nullptr);
    ~TRightForm() override;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;
    void InitUI() override;
    void InitData() override;
    void RefreshData() override;
    void StoreUI() override;
    void RestoreUI() override;

    // Both trees again; the group the list ends on selected in each.
    void RefreshTreeView();
    // The selection handler of both trees.
    void KzTreeView1SelectItem(TKzTreeView *Sender, QTreeWidgetItem *node);
    // Selects the first node of that text and runs the tree's handler; false
    // when the tree has none.
    bool SelectTreeNodeByText(TKzTreeView *tree, const QString &text);

    // The common click handler of the boxes, and the two dependent ones.
    void rcCustomersBase_NewClick(QCheckBox *box);
    void rcGoods_SystemClick(QCheckBox *box);
    void rcGoodsCost_SystemClick(QCheckBox *box);
    void KzButton1Click(); // select all on the active page
    void KzButton2Click(); // select none on the active page
    void PopupMenuUserPopup();
    void PopupMenuRightGroupPopup();
    void KzGrid1DBTableView1DblClick();
    void KzGrid2DBTableView1DblClick();

    TRightState RightState() const { return FRightState; }
    void setRightState(TRightState value);

    // The box of that name ("rcCustomers_ReadOnly"); null when none.
    QCheckBox *Box(const QString &name) const;
    // Shows the matrix page that holds the box.
    void ShowPageOf(const QString &boxName);
    // The panel widgets of a matrix page, in page order.
    QList<QWidget *> Panels(int page) const { return m_panels[page]; }

    // The registry owns it; a new login frees it while the window may be open.
    QPointer<TRightDMForm> DM;
    TKzPageControl *PageControl1 = nullptr; // the three tabs
    TKzPageControl *PageControl2 = nullptr; // data rights / System
    TKzPageControl *PageControl3 = nullptr; // ReadOnly, New, Edit, Delete
    TKzGrid *KzGrid1 = nullptr;             // operators
    TKzGrid *KzGrid2 = nullptr;             // data scope
    TKzTreeView *KzTreeView1 = nullptr;
    TKzTreeView *KzTreeView2 = nullptr;
    QPushButton *KzButton1 = nullptr;
    QPushButton *KzButton2 = nullptr;
    QMenu *PopupMenuUser = nullptr;
    QMenu *PopupMenuRightGroup = nullptr;
    QMenu *PopupMenuQueryRight = nullptr;

private:
    void makeTabs();
    void makeMenus();
    void connectCommands();
    void buildMatrix();
    void LayoutPanels();
    void FillRightBoxes();
    bool RecountClassRight(QCheckBox *box);
    void SetActivePageBoxes(bool value);
    void SetAllBoxes(int page, bool value);
    void CreateTreeView(TKzTreeView *tree);
    void SelectSameNodeInOtherTree(TKzTreeView *sender, QTreeWidgetItem *node);
    void boxToggled(int index);

    TRightState FRightState = CanUpdateRight;
    bool FChangeAll = false;
    QList<QCheckBox *> m_boxes; // by the vocabulary's index
    QHash<QString, int> m_boxIndex;
    QList<QWidget *> m_panels[5];
    QScrollArea *m_pages[5] = {};
};
