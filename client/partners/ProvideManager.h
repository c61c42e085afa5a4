#pragma once

#include <QPointer>
#include <QWidget>

#include "client/kit/KzDetailTabPages.h"
#include "client/partners/ProvideManagerDM.h"
#include "client/widgets/TMDIForm.h"

class KzGridCommands;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;

// The supplier window (main-window command 52): the tree of groups and
// presets on the left, the keyword box, the supplier list and the detail
// tabs of the current supplier.
class TProvideManagerForm : public TMDIForm
{
    Q_OBJECT
public:
    explicit TProvideManagerForm(QWidget *owner = nullptr);
    ~TProvideManagerForm() override;

    // The open supplier window; null without one.
    static TProvideManagerForm *Current();

    // (Re)builds the tree from the group-info rows; selects the own preset of
    // suppliers to contact today unless the opening list is hidden.
    void CreateTree();
    // Lists the suppliers of the name (the data scope's).
    void ShowByName(const QString &Provide_Name);
    // Lists the suppliers the keyword finds.
    void Search(const QString &keyword);
    void ApplyRight() override;
    // The batch update of one column over the list.
    void BatchEdit();

    TProvideManagerDMForm *DM = nullptr;
    QTreeWidget *KzTreeView1 = nullptr;
    QLineEdit *SearchEdit = nullptr;
    TKzGrid *KzGrid1 = nullptr;
    KzDetailTabPages *Tabs = nullptr;
    KzGridCommands *GridCommands = nullptr;

private:
    void buildTreeBranch(QTreeWidgetItem *branch, const QString &fieldValue, bool groups);
    void fillGroupNode(QTreeWidgetItem *node);
    void selectNode(QTreeWidgetItem *node);
    QToolButton *addCommandButton(QWidget *bar, const QString &name, const QString &captionKey);

    QTreeWidgetItem *m_lastNode = nullptr;
};
