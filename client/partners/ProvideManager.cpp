#include "client/partners/ProvideManager.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzGroupTreeHost.h"
#include "client/faces/KzPartnersServices.h"
#include "client/kit/KzDetailTabPages.h"
#include "client/kit/KzFieldGroupRights.h"
#include "client/kit/KzGridCommands.h"
#include "client/widgets/KzCommand.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

QPointer<TProvideManagerForm> g_current;

// What a tree node carries: its kind, the column or preset key, and for a
// group value the value.
enum ProvideNodeType { tntRoot, tntMyGroup, tntMyQuery, tntCustomQuery, tntTypePoint, tntEndPoint, tntSystemQuery };
constexpr int KindRole = Qt::UserRole;
constexpr int TypeNameRole = Qt::UserRole + 1;
constexpr int NameRole = Qt::UserRole + 2;
constexpr int ExpandedRole = Qt::UserRole + 3;

QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &caption, ProvideNodeType kind,
                         const QString &typeName = QString(), const QString &name = QString(), bool expanded = true)
{
    auto *node = new QTreeWidgetItem(parent, {caption});
    node->setData(0, KindRole, int(kind));
    node->setData(0, TypeNameRole, typeName);
    node->setData(0, NameRole, name);
    node->setData(0, ExpandedRole, expanded);
    return node;
}

ProvideNodeType kindOf(const QTreeWidgetItem *node)
{
    return node ? ProvideNodeType(node->data(0, KindRole).toInt()) : tntRoot;
}

// The tabs of the supplier window: a tab switch starts the data module's
// detail timer instead of loading at once, so a burst of switches and moves
// loads once.
class ProvideDetailTabs : public KzDetailTabs<TProvideManagerDMForm, TProvideTabSheetType>
{
public:
    ProvideDetailTabs(TProvideManagerDMForm &dm, QWidget *parent)
        : KzDetailTabs(dm, TProvideManagerDMForm::tabRows(), parent, [&dm] { return QVariant(dm.CurrentPartyID()); })
    {
    }

protected:
    void loadRow(int) override { module().StartDetailTimer(); }
};

// The list's columns by the class that governs them: without its read right
// a class's columns go (and the batch update cannot offer them).
const KzFieldGroupRow<TProvideManagerDMForm> kListFieldGroups[] = {
    {&TProvideManagerDMForm::ListGridView,
     {QStringLiteral("rcProvideBase"),
      {QStringLiteral("Provide_SerialNO"), QStringLiteral("Provide_Name"), QStringLiteral("Provide_PostCode"),
       QStringLiteral("Provide_Address"), QStringLiteral("Provide_HomePage"), QStringLiteral("Provide_Country"),
       QStringLiteral("Provide_Province"), QStringLiteral("Provide_City"), QStringLiteral("Provide_RegTime"),
       QStringLiteral("Provide_NextTime"), QStringLiteral("Provide_LastTime")},
      {},
      KzFieldGroupRule::HideOnly}},
    {&TProvideManagerDMForm::ListGridView,
     {QStringLiteral("rcProvideDetail"),
      {QStringLiteral("Provide_Rate"), QStringLiteral("Provide_Habit"), QStringLiteral("Provide_Type"),
       QStringLiteral("Provide_Source"), QStringLiteral("Provide_Trade"), QStringLiteral("Provide_Region"),
       QStringLiteral("Provide_Credit"), QStringLiteral("Provide_Memo")},
      {},
      KzFieldGroupRule::HideOnly}},
    {&TProvideManagerDMForm::ListGridView,
     {QStringLiteral("rcProvideCustom"),
      kzNumberedFields(QStringLiteral("Provide_TextCustom"), 6) + kzNumberedFields(QStringLiteral("Provide_Select"), 6)
          + kzNumberedFields(QStringLiteral("Provide_DateCustom"), 3)
          + kzNumberedFields(QStringLiteral("Provide_NumberCustom"), 3),
      {},
      KzFieldGroupRule::HideOnly}},
};

} // namespace

TProvideManagerForm *TProvideManagerForm::Current()
{
    return g_current.data();
}

TProvideManagerForm::TProvideManagerForm(QWidget *owner) : TMDIForm(owner), DM(TProvideManagerDMForm::Instance())
{
    setObjectName(QStringLiteral("ProvideManagerForm"));
    setWindowTitle(kzUiText(QStringLiteral("ProvideManagerForm_Caption")));
    g_current = this;

    auto *layout = new QVBoxLayout(this);
    auto *bar = new QWidget(this);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    addCommandButton(bar, QStringLiteral("NewProvide"), QStringLiteral("ProvideManagerForm_NewProvide"));
    addCommandButton(bar, QStringLiteral("EditProvide"), QStringLiteral("ProvideManagerForm_EditProvide"));
    addCommandButton(bar, QStringLiteral("DeleteProvide"), QStringLiteral("ProvideManagerForm_DeleteProvide"));
    addCommandButton(bar, QStringLiteral("ShareProvide"), QStringLiteral("ProvideManagerForm_ShareProvide"));
    addCommandButton(bar, QStringLiteral("AssignProvide"), QStringLiteral("ProvideManagerForm_AssignProvide"));
    addCommandButton(bar, QStringLiteral("BatchEdit"), QStringLiteral("ProvideManagerForm_BatchEdit"));
    barLayout->addStretch();
    SearchEdit = new QLineEdit(bar);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchEdit->setPlaceholderText(kzUiText(QStringLiteral("ProvideManagerForm_SearchHint")));
    SearchEdit->setMinimumWidth(220);
    barLayout->addWidget(SearchEdit);
    auto *searchButton = new QPushButton(kzUiText(QStringLiteral("ProvideManagerForm_Search")), bar);
    searchButton->setObjectName(QStringLiteral("SearchButton"));
    barLayout->addWidget(searchButton);
    kzConnectCommand(SearchEdit, &QLineEdit::returnPressed, this, [this] { Search(SearchEdit->text()); });
    kzConnectCommand(searchButton, &QPushButton::clicked, this, [this] { Search(SearchEdit->text()); });
    layout->addWidget(bar);

    auto *split = new QSplitter(Qt::Horizontal, this);
    KzTreeView1 = new QTreeWidget(split);
    KzTreeView1->setObjectName(QStringLiteral("KzTreeView1"));
    KzTreeView1->setHeaderHidden(true);
    KzTreeView1->setMinimumWidth(200);
    auto *right = new QSplitter(Qt::Vertical, split);
    KzGrid1 = new TKzGrid(right);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    for (const KzColumnRow &column : TProvideManagerDMForm::listColumns())
        kzAddColumnFromRow(KzGrid1, column);
    kzSetColumnCaptions(KzGrid1, TProvideManagerDMForm::listColumns());
    KzGrid1->setDataSource(DM->ProvideDataSource);
    DM->ListGridView = KzGrid1;
    auto *tabs = new ProvideDetailTabs(*DM, right);
    tabs->setObjectName(QStringLiteral("DetailTabs"));
    tabs->InitUI();
    Tabs = tabs;
    DM->TabTypeSource = [tabs] {
        const auto *row = tabs->currentRow();
        return row ? row->type : ptsContact;
    };
    split->setStretchFactor(1, 1);
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    GridCommands = new KzGridCommands(this,
                                      {QStringLiteral("PrintProvide"), QStringLiteral("ExportProvide"),
                                       QStringLiteral("SetGridProvide"), QStringLiteral("FullExpandProvide"),
                                       QStringLiteral("FullCollapseProvide")},
                                      [this] { return KzGrid1; });
    GridCommands->setCaptions(QStringLiteral("MainForm_Print"), QStringLiteral("MainForm_Export"));

    KzGrid1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DM->Commands().join(QStringLiteral("SetGroup"), this, [this] {
        if (std::unique_ptr<IKzGroupTreeHost> host = KzGroupTreeHosts::make(GTProvide))
            KzCustomersFace::get().ShowGroupsDialog(GTProvide, *host);
    });
    DM->Commands().join(QStringLiteral("BatchEdit"), this, [this] { BatchEdit(); });
    DM->Commands().requireOperations();

    connect(KzTreeView1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *node) { fillGroupNode(node); });
    connect(KzTreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { kzRunCommand([this, node] { selectNode(node); }); });

    DM->InitData();
    CreateTree();
    ApplyRight();
    resize(1100, 700);
}

TProvideManagerForm::~TProvideManagerForm()
{
    if (DM && DM->TabTypeSource)
        DM->TabTypeSource = nullptr;
}

QToolButton *TProvideManagerForm::addCommandButton(QWidget *bar, const QString &name, const QString &captionKey)
{
    QAction *action = DM->Action(name);
    action->setText(kzUiText(captionKey));
    auto *button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("Button_") + name);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->layout()->addWidget(button);
    return button;
}

void TProvideManagerForm::ApplyRight()
{
    const auto has = [](const char *name, TUserRightOper oper) {
        return DM_ClientForm->HasRight(QString::fromLatin1(name), rtEdit, oper);
    };
    DM->Action(QStringLiteral("NewProvide"))->setEnabled(has("rcProvide", roInsert));
    DM->Action(QStringLiteral("EditProvide"))->setEnabled(has("rcProvide", roEdit));
    DM->Action(QStringLiteral("DeleteProvide"))->setEnabled(has("rcProvide", roDelete));
    DM->Action(QStringLiteral("ShareProvide"))->setEnabled(has("rcProvide", roEdit));
    DM->Action(QStringLiteral("AssignProvide"))->setEnabled(has("rcProvide", roEdit));
    DM->Action(QStringLiteral("BatchEdit"))->setEnabled(has("rcProvide", roEdit));
    for (const auto &[name, oper] :
         {std::pair{"NewContact", roInsert}, std::pair{"EditContact", roEdit}, std::pair{"DeleteContact", roDelete}})
        DM->Action(QString::fromLatin1(name))->setEnabled(has("rcProvideContact", oper));
    for (const char *rightClass : {"rcProvideBase", "rcProvideDetail", "rcProvideCustom"})
        kzApplyFieldGroupRights(*DM, kListFieldGroups, QString::fromLatin1(rightClass), roReadOnly,
                                has(rightClass, roReadOnly));
    GridCommands->applyRights(
        [](const QString &rightClass) { return DM_ClientForm->HasRight(rightClass, rtSystem, roReadOnly); });
    static_cast<ProvideDetailTabs *>(Tabs)->ApplyRight();
}

void TProvideManagerForm::CreateTree()
{
    m_lastNode = nullptr;
    KzTreeView1->clear();
    auto *root = new QTreeWidgetItem(KzTreeView1, {kzUiText(QStringLiteral("ProvideManagerForm_ProvideListCaption"))});
    root->setData(0, KindRole, int(tntRoot));
    root->setData(0, ExpandedRole, true);
    const KzPartyNames &names = DM->Names();
    buildTreeBranch(addNode(root, kzUiText(QStringLiteral("ProvideManagerForm_MyGroup")), tntMyGroup),
                    names.MyGroupValue, true);
    buildTreeBranch(addNode(root, kzUiText(QStringLiteral("ProvideManagerForm_MyQuery")), tntMyQuery),
                    names.MyQueryValue, false);
    buildTreeBranch(addNode(root, kzUiText(QStringLiteral("ProvideManagerForm_SystemQuery")), tntSystemQuery),
                    names.SystemQueryValue, false);
    if (DM_DataAccessForm->HideCustomerList())
        return;
    for (QTreeWidgetItemIterator it(KzTreeView1); *it; ++it) {
        if ((*it)->data(0, TypeNameRole).toString() == QLatin1String("ProvideManagerForm_DayContact")) {
            (*it)->parent()->setExpanded(true);
            root->setExpanded(true);
            KzTreeView1->setCurrentItem(*it);
            return;
        }
    }
    root->setExpanded(true);
}

void TProvideManagerForm::buildTreeBranch(QTreeWidgetItem *branch, const QString &fieldValue, bool groups)
{
    for (const QString &line : DM->GroupInfoLines(fieldValue)) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (groups) {
            QTreeWidgetItem *node = addNode(branch, kzUiText(key), tntTypePoint, value, QString(), false);
            // The placeholder gives the node its expand button until opened.
            new QTreeWidgetItem(node, {QStringLiteral("a")});
        } else {
            addNode(branch, kzUiText(key), tntEndPoint, value);
        }
    }
}

void TProvideManagerForm::fillGroupNode(QTreeWidgetItem *node)
{
    if (!node || kindOf(node) == tntRoot || node->data(0, ExpandedRole).toBool())
        return;
    if (kindOf(node->parent()) != tntMyGroup)
        return;
    node->setData(0, ExpandedRole, true);
    qDeleteAll(node->takeChildren());
    const QString column = node->data(0, TypeNameRole).toString();
    const bool linked = DM_ClientForm->SystemOptions() && DM_ClientForm->SystemOptions()->Country_City_Touch;
    QString list = column;
    if (column == QLatin1String("Provide_Country"))
        list = QStringLiteral("Cust_Country");
    else if (column == QLatin1String("Provide_Province"))
        list = linked ? QStringLiteral("Cust_Province_1") : QStringLiteral("Cust_Province");
    else if (column == QLatin1String("Provide_City"))
        list = linked ? QStringLiteral("Cust_City_1") : QStringLiteral("Cust_City");
    DM_ClientForm->GetLookupdata(list);
    KzDataSet &values = DM_ClientForm->LookupDataSet;
    for (values.First(); !values.Eof(); values.Next()) {
        const QString value = kzFieldText(values, QStringLiteral("FieldValue"));
        addNode(node, value, tntEndPoint, column, value);
    }
    node->sortChildren(0, Qt::AscendingOrder);
}

void TProvideManagerForm::selectNode(QTreeWidgetItem *node)
{
    if (!node || node == m_lastNode)
        return;
    m_lastNode = node;
    if (kindOf(node) != tntEndPoint || !node->parent())
        return;
    const QString typeName = node->data(0, TypeNameRole).toString();
    if (kindOf(node->parent()) == tntTypePoint) {
        DM->GetProvideList(int(KzPartyListKind::GroupValue), {typeName}, {node->data(0, NameRole)});
        return;
    }
    DM->GetPartyListByPreset(typeName, DM_ClientForm->GetDate());
}

void TProvideManagerForm::BatchEdit()
{
    if (!kzHasRows(DM->ProvideDataSet))
        return;
    // The details do not follow the rows the dialog walks through.
    KzDataSet &list = DM->ProvideDataSet;
    auto parked = std::exchange(list.AfterScroll, {});
    const auto restore = qScopeGuard([&list, &parked] { list.AfterScroll = std::move(parked); });
    KzPartnersServices::ShowBatchUpdate({KzGrid1,
                                         {QStringLiteral("Provide_SerialNO"), QStringLiteral("Provide_Name"),
                                          QStringLiteral("Department"), QStringLiteral("User_Name")},
                                         QStringLiteral("Provide"),
                                         QStringLiteral("Provide_ID")});
}

void TProvideManagerForm::ShowByName(const QString &Provide_Name)
{
    DM->GetProvideList(int(KzPartyListKind::SystemQuery), {QStringLiteral("Provide_Name")}, {Provide_Name});
}

void TProvideManagerForm::Search(const QString &keyword)
{
    DM->GetProvideList(int(KzPartyListKind::Keyword), {}, {keyword});
}
