/*
 * Shows a tree of work counts under two roots, one for the user and one for the whole system, and
 * opens the matching window on a double click. InitUI() builds the nodes once and gives each a
 * state index, which ties it to a row of kKinds. Showing or refreshing the window runs InitData(),
 * which counts each kind through the data module and writes the numbers into the nodes. Kinds
 * whose main-window command is not shown lose their nodes. OpenNode() turns the index back into a
 * kind, clicks its command and tells the opened window which records to list.
 */
#include "client/office/Worktable.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QStyle>
#include <QTreeWidget>

#include "client/core/DM_Client.h"
#include "client/core/KzDataModule.h"
#include "client/core/KzUiText.h"
#include "client/faces/IKzWorktableTarget.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/office/WorktableDM.h"
#include "client/widgets/KzCommand.h"

namespace {

namespace M = KzMainWindowServices;

// How a double click narrows the opened window.
enum class Entry { Customers, Worktable, Review, Estimate };

// One row of kKinds. The position is the kind: kind 1 is kKinds[0] and kind 20 is kKinds[19], so
// moving a row changes what every index stands for, in the tree as well as in the data module's
// Count().
struct WorktableKind
{
    const char *key;  // the node's text, "%s" the count
    int command;      // the main-window command that opens the window
    // Used twice, by OpenWindow() as it stands and by openWindowOf() without its first letter. The
    // comparison there is exact, so upper and lower case matter, as in "TStockbackManagerform".
    const char *form; // the window's class
    Entry entry;
    // Set for Entry::Customers rows alone and read only for them; null elsewhere.
    const char *dateField; // the customer lists' date column
};

// By My state index 1-22; the System node is the same plus 30.
const WorktableKind kKinds[TWorktableForm::KindCount] = {
    {"WorktableForm_MyNewCustomer", M::CustomerWindowCommand, "TCustomerManagerForm", Entry::Customers, "Cust_RegTime"},
    {"WorktableForm_MyContactCustomer", M::CustomerWindowCommand, "TCustomerManagerForm", Entry::Customers,
     "Cust_NextTime"},
    {"WorktableForm_MyContactedCustomer", M::CustomerWindowCommand, "TCustomerManagerForm", Entry::Customers,
     "Cust_LastTime"},
    {"WorktableForm_MyNewQuote", M::QuoteWindowCommand, "TQuoteManagerForm", Entry::Worktable, nullptr},
    {"WorktableForm_MyNewSale", M::SalesWindowCommand, "TSalesManagerForm", Entry::Worktable, nullptr},
    {"WorktableForm_MyNewStock", M::StockWindowCommand, "TStockManagerForm", Entry::Worktable, nullptr},
    {"WorktableForm_MyNewSaleback", M::SalebackWindowCommand, "TSalebackManagerForm", Entry::Worktable, nullptr},
    {"WorktableForm_MyNewStockback", M::StockbackWindowCommand, "TStockbackManagerform", Entry::Worktable, nullptr},
    {"WorktableForm_MyNewExpense", M::ExpenseWindowCommand, "TExpenseManagerForm", Entry::Worktable, nullptr},
    {"WorktableForm_MyNewContract", M::ContractWindowCommand, "TContractManagerForm", Entry::Worktable, nullptr},
    {"WorktableForm_MyNewService", M::ServiceWindowCommand, "TServiceManagerForm", Entry::Worktable, nullptr},
    {"WorktableForm_MyNewWorkPlan", M::WorkPlanWindowCommand, "TWorkPlanForm", Entry::Worktable, nullptr},
    {"WorktableForm_ReViewQuote", M::QuoteWindowCommand, "TQuoteManagerForm", Entry::Review, nullptr},
    {"WorktableForm_ReViewStock", M::StockWindowCommand, "TStockManagerForm", Entry::Review, nullptr},
    {"WorktableForm_ReViewStockback", M::StockbackWindowCommand, "TStockbackManagerform", Entry::Review, nullptr},
    {"WorktableForm_ReViewSales", M::SalesWindowCommand, "TSalesManagerForm", Entry::Review, nullptr},
    {"WorktableForm_ReViewSaleback", M::SalebackWindowCommand, "TSalebackManagerForm", Entry::Review, nullptr},
    {"WorktableForm_ReViewContract", M::ContractWindowCommand, "TContractManagerForm", Entry::Review, nullptr},
    {"WorktableForm_ReViewExpense", M::ExpenseWindowCommand, "TExpenseManagerForm", Entry::Review, nullptr},
    {"WorktableForm_ReViewWorkplan", M::WorkPlanWindowCommand, "TWorkPlanForm", Entry::Review, nullptr},
    {"WorktableForm_EstimateService", M::ServiceWindowCommand, "TServiceManagerForm", Entry::Estimate, nullptr},
    {"WorktableForm_EstimateWorkPlan", M::WorkPlanWindowCommand, "TWorkPlanForm", Entry::Estimate, nullptr},
};

// The order in which the kinds are counted.
const int kFillOrder[TWorktableForm::KindCount] = {2,  1,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                   12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 20};

// The open window of the class (its component name is the class name
// without the leading T), or null.
QWidget *openWindowOf(const QString &className)
{
    // "TWorkPlanForm" is looked up as "WorkPlanForm". allWidgets() also holds hidden widgets, so a
    // window need not be visible to be found.
    const QString name = className.mid(1);
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

} // namespace

TWorktableForm::TWorktableForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    setObjectName(QStringLiteral("WorktableForm"));
    KzTreeView1 = new QTreeWidget(this);
    KzTreeView1->setObjectName(QStringLiteral("KzTreeView1"));
    KzTreeView1->setHeaderHidden(true);
    KzTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    KzTreeView1->setIconSize(QSize(20, 20));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(KzTreeView1);
    // The item passed by the signal is ignored; the handler takes the tree's current item instead.
    connect(KzTreeView1, &QTreeWidget::itemDoubleClicked, this,
            [this] { kzRunCommand([this] { KzTreeView1DblClick(); }); });
    InitUI();
}

void TWorktableForm::InitUI()
{
    TMDIForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("WorktableForm_Caption")));
    // Building again would double the roots and bring back nodes that fill() has removed. A
    // repeated call renews only the window title.
    if (KzTreeView1->topLevelItemCount() > 0)
        return; // built once; the counts keep their nodes
    QStyle *s = style();
    const QIcon myRoot = s->standardIcon(QStyle::SP_DirHomeIcon);
    const QIcon systemRoot = s->standardIcon(QStyle::SP_DriveNetIcon);
    const QIcon myChild = s->standardIcon(QStyle::SP_FileIcon);
    const QIcon systemChild = s->standardIcon(QStyle::SP_FileDialogDetailedView);
    // Adds a root with one child per kind. The children stay without text until fill() counts
    // them. Offset 0 gives the indexes 1-22, SystemOffset gives 31-52; 23-30 belong to no node.
    const auto addRoot = [&](const char *key, const QIcon &rootIcon, const QIcon &childIcon, int offset) {
        auto *root = new QTreeWidgetItem(KzTreeView1, {kzUiText(QString::fromLatin1(key))});
        root->setIcon(0, rootIcon);
        for (int i = 1; i <= KindCount; ++i) {
            auto *child = new QTreeWidgetItem(root, {QString()});
            child->setIcon(0, childIcon);
            child->setData(0, StateRole, i + offset);
        }
    };
    addRoot("WorktableForm_MySummary", myRoot, myChild, 0);
    addRoot("WorktableForm_SystemSummary", systemRoot, systemChild, SystemOffset);
    KzTreeView1->expandAll();
}

void TWorktableForm::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    // Runs through kzRunCommand(), whereas RefreshData() calls InitData() directly and so passes
    // an error on to its own caller.
    kzRunCommand([this] { InitData(); });
}

void TWorktableForm::RefreshData()
{
    TMDIForm::RefreshData();
    InitData();
}

void TWorktableForm::InitData()
{
    TMDIForm::InitData();
    m_dm = kzDataModule<TWorktableDMForm>();
    // Without the module nothing is counted, and the nodes keep the text they had.
    if (!m_dm)
        return;
    // The list holds each kind from 1 to 22 once; kind 2 is counted first and kind 20 last.
    for (int kind : kFillOrder)
        fill(kind);
}

// Updates both nodes of one kind, for example 3 and 33. The kind must lie in 1-22, since it
// indexes kKinds unchecked.
void TWorktableForm::fill(int kind)
{
    const WorktableKind &k = kKinds[kind - 1];
    const bool available = KzMainWindowServices::CommandShown(k.command);
    for (const int index : {kind, kind + SystemOffset}) {
        QTreeWidgetItem *node = nodeOf(index);
        if (!node)
            continue; // gone for the window's life
        if (!available) {
            // Deleting the item also takes it out of its root. As InitUI() does not build the tree
            // again, the node stays away even if the command is shown later.
            delete node;
            continue;
        }
        // The kind goes in without the offset; the flag tells the two nodes apart. Node 33 asks
        // for Count(3, true).
        const int count = m_dm->Count(kind, index > SystemOffset);
        QString text = kzUiText(QString::fromLatin1(k.key));
        // A caption such as "Plans (%s)" with a count of 4 becomes "Plans (4)".
        text.replace(QLatin1String("%s"), QString::number(count));
        node->setText(0, text);
    }
}

// Searches the tree each time instead of keeping pointers, so a node deleted by fill() is simply
// not found and gives null.
QTreeWidgetItem *TWorktableForm::nodeOf(int stateIndex) const
{
    for (QTreeWidgetItem *node : countNodes())
        if (stateIndexOf(node) == stateIndex)
            return node;
    return nullptr;
}

int TWorktableForm::stateIndexOf(const QTreeWidgetItem *node)
{
    // Roots carry no StateRole value, which reads as 0, the same result as for null. Real indexes
    // start at 1, so 0 can mean "no count node".
    return node ? node->data(0, StateRole).toInt() : 0;
}

// The user's nodes come first, then the system's, without the roots. The pointers hold only until
// fill() deletes a node.
QList<QTreeWidgetItem *> TWorktableForm::countNodes() const
{
    QList<QTreeWidgetItem *> nodes;
    for (int r = 0; r < KzTreeView1->topLevelItemCount(); ++r) {
        QTreeWidgetItem *root = KzTreeView1->topLevelItem(r);
        for (int c = 0; c < root->childCount(); ++c)
            nodes << root->child(c);
    }
    return nodes;
}

int TWorktableForm::commandOf(int kind)
{
    // Takes a kind, not a state index: 31 is out of range and gives 0.
    return kind >= 1 && kind <= KindCount ? kKinds[kind - 1].command : 0;
}

QString TWorktableForm::windowOf(int kind)
{
    return kind >= 1 && kind <= KindCount ? QString::fromLatin1(kKinds[kind - 1].form) : QString();
}

void TWorktableForm::KzTreeView1DblClick()
{
    // May be null when nothing is current; OpenNode() accepts that.
    OpenNode(KzTreeView1->currentItem());
}

void TWorktableForm::OpenNode(QTreeWidgetItem *node)
{
    const int index = stateIndexOf(node);
    if (index <= 0)
        return; // a root, or nothing selected
    const bool isSystem = index > SystemOffset;
    // Index 50 becomes kind 20 of the system root, while 20 is the same kind for the user. An
    // index such as 25 or 60 fails the range check below.
    const int kind = isSystem ? index - SystemOffset : index;
    if (kind < 1 || kind > KindCount)
        return;
    const WorktableKind &k = kKinds[kind - 1];
    // Must come before the lookup, as this click is what opens a window that is not open yet.
    KzMainWindowServices::ClickCommand(k.command);
    // A refused command opened nothing; the worktable opens no window past
    // the main window's right check.
    const QString form = QString::fromLatin1(k.form);
    if (!openWindowOf(form))
        return;
    // The cast gives null when the window does not implement IKzWorktableTarget; it is then left
    // open without any narrowing.
    auto *target = dynamic_cast<IKzWorktableTarget *>(KzMainWindowServices::OpenWindow(form));
    if (!target)
        return; // a placeholder answers nothing
    // Worktable and Review share one call and differ only in its second flag.
    switch (k.entry) {
    case Entry::Customers: target->GetWorktableCustomers(QString::fromLatin1(k.dateField), isSystem); break;
    case Entry::Worktable: target->GetWorktableData(isSystem, false); break;
    case Entry::Review: target->GetWorktableData(isSystem, true); break;
    case Entry::Estimate:
        // For the system node the name is empty, which the work plan module takes as the entries
        // of every visible author.
        target->GetWorktableDataByEstimate(isSystem || !DM_ClientForm ? QString() : DM_ClientForm->User_Name());
        break;
    }
}
