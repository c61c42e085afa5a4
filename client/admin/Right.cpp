#include "client/admin/Right.h"
#include "client/core/KzWhereParams.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

#include <memory>

#include "client/admin/AdminCommandNames.h"
#include "client/admin/RightClasses.h"
#include "client/core/DM_Client.h"
#include "client/core/KzCommand.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"

namespace {

const QLatin1String kRightLogName("InsertLog_Right");

// Layout numbers of a panel (pixels).
constexpr int kBoxWidth = 110;
constexpr int kBoxHeight = 21;
constexpr int kDesignedPanelHeight = kBoxHeight + 28;
constexpr int kPanelWidth = 680;

// The System boxes of the dependent pair: managing products needs seeing
// their costs.
QString systemBoxOf(const char *className)
{
    return QString::fromLatin1(className) + QStringLiteral("_System");
}

// The menu commands of the data module and their caption keys.
struct MenuRow
{
    const char *command;
    const char *captionKey;
};
const MenuRow kUserMenu[] = {{KzAdminCommand::NewUser, "RightFormUserNew"},
                             {KzAdminCommand::EditUser, "RightFormUserEdit"},
                             {KzAdminCommand::DeleteUser, "RightFormUserDelete"},
                             {KzAdminCommand::ChangePassword, "RightFormUserChangePassword"}};
const MenuRow kGroupMenu[] = {{KzAdminCommand::NewRightGroup, "RightFormRightGroupNew"},
                              {KzAdminCommand::EditRightGroup, "RightFormRightGroupEdit"},
                              {KzAdminCommand::DeleteRightGroup, "RightFormRightGroupDelete"}};
const MenuRow kQueryMenu[] = {{KzAdminCommand::QueryGroupEdit, "RightFormQueryRight"}};

struct ColumnRow
{
    const char *field;
    const char *captionKey;
    KzGridEditor editor = KzGridEditor::Text;
};
const ColumnRow kOperatorColumns[] = {
    {"DepartmentName", "RightForm_DepartmentName"},
    {"User_Name", "RightForm_UserName"},
    {"Right_Module_Name", "RightForm_Right_Module_Name"},
    {"Right_UserRight_IsForbid", "RightForm_Right_UserRight_IsForbid", KzGridEditor::Check},
};
const ColumnRow kScopeColumns[] = {
    {"DepartmentName", "RightForm_QueryDepartmentName"},
    {"User_Name", "RightForm_QueryUser_Name"},
};

// A read-only grid of the data module's rows, with a menu of its own.
template <std::size_t N>
TKzGrid *readOnlyGrid(const char *name, const ColumnRow (&columns)[N], KzDataSource *source)
{
    auto *grid = new TKzGrid;
    grid->setObjectName(QString::fromLatin1(name));
    grid->setViewName(QString::fromLatin1(name) + QStringLiteral("DBTableView1"));
    for (const ColumnRow &c : columns)
        grid->addColumn(QString::fromLatin1(c.field), QString(), c.editor);
    grid->setAllReadOnly(true);
    grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->setDataSource(source);
    return grid;
}

// A group tree beside what it selects, as both group tabs show them.
QSplitter *treeBeside(QWidget *tree, QWidget *selected)
{
    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(tree);
    splitter->addWidget(selected);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 760});
    return splitter;
}

TKzTreeView *groupTree(const char *name)
{
    auto *tree = new TKzTreeView;
    tree->setObjectName(QString::fromLatin1(name));
    tree->setHeaderHidden(true);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    return tree;
}

// A box of a class that needs an application server (instant messages) is
// of no use alone on a database.
bool boxShown(const KzRightBox *info)
{
    if (!info || !info->shown())
        return false;
    const bool alone = !DM_ClientForm || DM_ClientForm->KzVersion == JetSingle || DM_ClientForm->KzVersion == SQLSingle;
    return !(info->serverRoadsOnly && alone);
}

} // namespace

TRightForm::TRightForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    setObjectName(QStringLiteral("RightForm"));
    // Made and loaded on first use; found again until the next login.
    DM = static_cast<TRightDMForm *>(DM_ClientForm->GetDataModule(QString::fromLatin1(TRightDMForm::RegistryName), [] {
        auto module = std::make_unique<TRightDMForm>();
        module->InitData();
        return module.release();
    }));
    makeTabs();
    makeMenus();
    connectCommands();

    // What the data module asks of the window while it is open.
    DM->RefreshTreeView = [this] { RefreshTreeView(); };
    DM->RightState = [this] { return FRightState; };

    // The boxes repaint once, when the window shows.
    Beginupdate();
    InitUI();
    kzRunCommand([this] { InitData(); });
}

// The three tabs: the operators, the groups' operation rights (the group
// tree beside the matrix) and the groups' data scopes (the tree beside the
// operators in scope).
void TRightForm::makeTabs()
{
    using namespace KzLayouting;
    PageControl1 = new TKzPageControl;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    KzGrid1 = readOnlyGrid("KzGrid1", kOperatorColumns, DM->UserDataSource);
    PageControl1->addTab(KzGrid1, QString());

    KzTreeView1 = groupTree("KzTreeView1");
    PageControl2 = new TKzPageControl;
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    PageControl3 = new TKzPageControl;
    PageControl3->setObjectName(QStringLiteral("PageControl3"));
    buildMatrix();
    KzButton1 = new QPushButton;
    KzButton1->setObjectName(QStringLiteral("KzButton1"));
    KzButton2 = new QPushButton;
    KzButton2->setObjectName(QStringLiteral("KzButton2"));
    auto *matrix = new QWidget;
    Column{stretch(PageControl2, 1), Row{Stretch{}, KzButton1, KzButton2}}.margins(0).attachTo(matrix);
    auto *groupTab = new QWidget;
    Column{treeBeside(KzTreeView1, matrix)}.margins(0).attachTo(groupTab);
    PageControl1->addTab(groupTab, QString());

    KzTreeView2 = groupTree("KzTreeView2");
    KzGrid2 = readOnlyGrid("KzGrid2", kScopeColumns, DM->QueryGroupDataSource);
    auto *scopeTab = new QWidget;
    Column{treeBeside(KzTreeView2, KzGrid2)}.margins(0).attachTo(scopeTab);
    PageControl1->addTab(scopeTab, QString());

    Column{PageControl1}.margins(0).attachTo(this);
}

// The menus show the data module's commands.
void TRightForm::makeMenus()
{
    const auto menu = [this](const char *name, const auto &rows) {
        auto *m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(name));
        for (const MenuRow &row : rows) {
            if (QLatin1String(row.command) == QLatin1String(KzAdminCommand::ChangePassword))
                m->addSeparator();
            m->addAction(DM->Action(QString::fromLatin1(row.command)));
        }
        return m;
    };
    PopupMenuUser = menu("PopupMenuUser", kUserMenu);
    PopupMenuRightGroup = menu("PopupMenuRightGroup", kGroupMenu);
    PopupMenuQueryRight = menu("PopupMenuQueryRight", kQueryMenu);
}

void TRightForm::connectCommands()
{
    connect(KzGrid1->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenuUserPopup();
        PopupMenuUser->popup(KzGrid1->view()->viewport()->mapToGlobal(pos));
    });
    connect(KzGrid2->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenuQueryRight->popup(KzGrid2->view()->viewport()->mapToGlobal(pos)); });
    for (TKzTreeView *tree : {KzTreeView1, KzTreeView2}) {
        connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint &pos) {
            PopupMenuRightGroupPopup();
            PopupMenuRightGroup->popup(tree->viewport()->mapToGlobal(pos));
        });
        connect(tree, &TKzTreeView::SelectItem, this, [this, tree](QTreeWidgetItem *node) {
            kzRunCommand([this, tree, node] { KzTreeView1SelectItem(tree, node); });
        });
    }
    kzConnectCommand(KzGrid1, &TKzGrid::doubleClicked, this, [this] { KzGrid1DBTableView1DblClick(); });
    kzConnectCommand(KzGrid2, &TKzGrid::doubleClicked, this, [this] { KzGrid2DBTableView1DblClick(); });
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { KzButton1Click(); });
    kzConnectCommand(KzButton2, &QPushButton::clicked, this, [this] { KzButton2Click(); });
}

TRightForm::~TRightForm()
{
    if (DM) {
        DM->RefreshTreeView = nullptr;
        DM->RightState = nullptr;
        if (DM->QueryGroupDataSet.Active())
            DM->QueryGroupDataSet.setFiltered(false);
    }
}

void TRightForm::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    SetSystemLogByOpen(kRightLogName);
}

void TRightForm::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    Endupdate();
}

void TRightForm::FormDestroy(QObject *Sender)
{
    kzRunCommand([this] { SetSystemLogByClose(kRightLogName); });
    TMDIForm::FormDestroy(Sender);
}

// ------------------------------------------------------------------ the matrix

void TRightForm::buildMatrix()
{
    const KzRightVocabulary &vocabulary = KzRightVocabulary::get();
    for (int page = 0; page < KzRightPage::Count; ++page) {
        auto *area = new QScrollArea;
        area->setObjectName(QStringLiteral("ScrollBox%1").arg(page + 1));
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        auto *content = new QWidget;
        auto *stack = new QVBoxLayout(content);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        for (const KzRightPanel &panelInfo : vocabulary.panels(page)) {
            auto *panel = new QWidget;
            panel->setObjectName(QStringLiteral("Panel%1_%2").arg(page + 1).arg(panelInfo.index + 1));
            panel->setFixedWidth(kPanelWidth);
            panel->setFixedHeight(kDesignedPanelHeight);
            panel->setProperty("titleKey", panelInfo.titleKey);
            auto *title = new QLabel(panel);
            title->setObjectName(panel->objectName() + QStringLiteral("_Title"));
            auto *line = new QFrame(panel);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            for (int index : panelInfo.boxes) {
                const KzRightBox &info = vocabulary.boxes().at(index);
                auto *box = new TKzCheckBox(panel);
                box->setObjectName(info.name);
                box->setProperty("Tag", info.tag);
                box->setGeometry(20, 25, kBoxWidth, kBoxHeight);
                while (m_boxes.size() <= index)
                    m_boxes.append(nullptr);
                m_boxes[index] = box;
                m_boxIndex.insert(info.name, index);
                connect(box, &QCheckBox::toggled, this, [this, index] { boxToggled(index); });
            }
            stack->addWidget(panel, 0, Qt::AlignTop | Qt::AlignLeft);
            m_panels[page].append(panel);
        }
        stack->addStretch(1);
        area->setWidget(content);
        m_pages[page] = area;
        if (page == KzRightPage::System)
            continue;
        PageControl3->addTab(area, QString());
    }
    PageControl2->addTab(PageControl3, QString());
    PageControl2->addTab(m_pages[KzRightPage::System], QString());
    LayoutPanels();
}

void TRightForm::LayoutPanels()
{
    const KzRightVocabulary &vocabulary = KzRightVocabulary::get();
    for (int page = 0; page < KzRightPage::Count; ++page) {
        for (QWidget *panel : m_panels[page]) {
            int height = panel->height();
            int maxTag = 0;
            bool anyShown = false;
            for (QObject *child : panel->children()) {
                if (auto *title = qobject_cast<QLabel *>(child)) {
                    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                    title->setGeometry(25, 5, 100, 14);
                } else if (auto *line = qobject_cast<QFrame *>(child); line && !qobject_cast<QCheckBox *>(child)) {
                    line->setGeometry(20, 20, 620, 2);
                } else if (auto *box = qobject_cast<QCheckBox *>(child)) {
                    const KzRightBox *info = vocabulary.box(box->objectName());
                    if (!boxShown(info)) {
                        box->hide();
                        continue;
                    }
                    anyShown = true;
                    const int tag = info->tag;
                    if (tag <= 17)
                        box->setGeometry(20 + kBoxWidth * (tag % 6), 25 + kBoxHeight * (tag / 6), kBoxWidth,
                                         kBoxHeight);
                    if (tag > maxTag) {
                        maxTag = tag;
                        height = box->y() + box->height() + 3;
                    }
                }
            }
            panel->setFixedHeight(height);
            panel->setVisible(anyShown);
        }
    }
}

QCheckBox *TRightForm::Box(const QString &name) const
{
    const auto it = m_boxIndex.constFind(name);
    return it == m_boxIndex.constEnd() ? nullptr : m_boxes.value(*it);
}

void TRightForm::ShowPageOf(const QString &boxName)
{
    const KzRightBox *info = KzRightVocabulary::get().box(boxName);
    if (!info)
        return;
    PageControl1->setCurrentIndex(1);
    if (info->page == KzRightPage::System) {
        PageControl2->setCurrentIndex(1);
    } else {
        PageControl2->setCurrentIndex(0);
        PageControl3->setCurrentIndex(info->page);
    }
}

void TRightForm::setRightState(TRightState value)
{
    if (FRightState != value)
        FRightState = value;
}

void TRightForm::FillRightBoxes()
{
    setRightState(ReadOnlyRight);
    const QString groupId = DM->CurrentGroupId();
    // The group's rows by class, read once for the whole fill.
    QHash<QString, int> bitsOfClass;
    const KzDataSet &rows = DM->RightGroupDataSet;
    const int module = rows.fieldIndex(QStringLiteral("Right_Module_ID"));
    const int cls = rows.fieldIndex(QStringLiteral("Right_Class_ID"));
    const int type = rows.fieldIndex(QStringLiteral("Right_Group_RightType"));
    for (int r = 0; module >= 0 && cls >= 0 && type >= 0 && r < rows.RecordCount(); ++r) {
        if (rows.valueAt(r, module).toString() != groupId)
            continue;
        const QString classId = rows.valueAt(r, cls).toString();
        if (!bitsOfClass.contains(classId))
            bitsOfClass.insert(classId, rows.valueAt(r, type).toInt());
    }
    const QString pattern = kzUiText(QStringLiteral("Exception_ERightNameNotFound"));
    const QList<KzRightBox> &boxes = KzRightVocabulary::get().boxes();
    for (int i = 0; i < boxes.size(); ++i) {
        const KzRightBox &info = boxes.at(i);
        const QString classId = DM->ClassId(info.className);
        // A class the database lacks stops the fill; clicks stay ignored.
        if (classId.isEmpty() || !bitsOfClass.contains(classId))
            throw KzError(QString(pattern).replace(QLatin1String("%s"), info.className));
        const int bits = bitsOfClass.value(classId);
        m_boxes.at(i)->setChecked(bits > 0 && (bits & kzRightOperationInfo(info.operation).bit) != 0);
    }
    setRightState(CanUpdateRight);
}

void TRightForm::boxToggled(int index)
{
    QCheckBox *box = m_boxes.at(index);
    const QString name = box->objectName();
    kzRunCommand([this, box, name] {
        if (name == systemBoxOf(KzRightVocabulary::GoodsClass))
            rcGoods_SystemClick(box);
        else if (name == systemBoxOf(KzRightVocabulary::GoodsCostClass))
            rcGoodsCost_SystemClick(box);
        else
            rcCustomersBase_NewClick(box);
    });
}

bool TRightForm::RecountClassRight(QCheckBox *box)
{
    const KzRightBox *info = KzRightVocabulary::get().box(box->objectName());
    if (!boxShown(info) || FRightState == ReadOnlyRight)
        return false;
    if (FRightState == MasterRight) {
        // The system group loses nothing: the click is undone unnoticed.
        setRightState(ReadOnlyRight);
        box->setChecked(!box->isChecked());
        setRightState(MasterRight);
        return false;
    }
    const QString classId = DM->ClassId(info->className);
    KzDataSet &rows = DM->RightGroupDataSet;
    if (classId.isEmpty()
        || !rows.Locate(QStringLiteral("Right_Module_ID;Right_Class_ID"), QVariantList{DM->CurrentGroupId(), classId}))
        return true;
    int sum = 0;
    for (int index : KzRightVocabulary::get().boxesOfClass(info->className))
        if (m_boxes.at(index)->isChecked())
            sum += kzRightOperationInfo(KzRightVocabulary::get().boxes().at(index).operation).bit;
    // The editor owns the bits up to Review (which it drops); bits above are
    // kept as stored.
    const int stored = rows.FieldByName(QStringLiteral("Right_Group_RightType")).AsInteger();
    const int value = (stored & ~KzRightVocabulary::EditorBits) | sum;
    if (value != stored || kzFieldValue(rows, QStringLiteral("Right_Group_RightType")).isNull()) {
        rows.Edit();
        rows.FieldByName(QStringLiteral("Right_Group_RightType")).setValue(value);
        rows.Post();
    }
    return true;
}

void TRightForm::rcCustomersBase_NewClick(QCheckBox *box)
{
    if (RecountClassRight(box) && !FChangeAll)
        DM->UpdateRight();
}

void TRightForm::rcGoodsCost_SystemClick(QCheckBox *box)
{
    rcCustomersBase_NewClick(box);
    if (FRightState != CanUpdateRight)
        return;
    QCheckBox *goods = Box(systemBoxOf(KzRightVocabulary::GoodsClass));
    if (!box->isChecked() && goods && goods->isChecked())
        goods->setChecked(false);
}

void TRightForm::rcGoods_SystemClick(QCheckBox *box)
{
    rcCustomersBase_NewClick(box);
    if (FRightState != CanUpdateRight)
        return;
    QCheckBox *cost = Box(systemBoxOf(KzRightVocabulary::GoodsCostClass));
    if (box->isChecked() && cost && !cost->isChecked())
        cost->setChecked(true);
}

void TRightForm::SetActivePageBoxes(bool value)
{
    const int page = PageControl2->currentIndex() == 1 ? KzRightPage::System : PageControl3->currentIndex();
    SetAllBoxes(page, value);
}

void TRightForm::SetAllBoxes(int page, bool value)
{
    if (FRightState == MasterRight || FRightState == ReadOnlyRight)
        return;
    FChangeAll = true;
    const KzRestoreOnFailure onFailure([&] { FChangeAll = false; });
    const KzRightVocabulary &vocabulary = KzRightVocabulary::get();
    for (const KzRightPanel &panel : vocabulary.panels(page))
        for (int index : panel.boxes) {
            QCheckBox *box = m_boxes.at(index);
            box->setChecked(value);
            RecountClassRight(box);
        }
    FChangeAll = false;
    DM->UpdateRight();
}

void TRightForm::KzButton1Click()
{
    // A matrix whose fill failed is not what is stored: nothing is selected.
    if (FRightState == ReadOnlyRight)
        return;
    const TRightState remembered = FRightState;
    setRightState(CanUpdateRight);
    {
        const KzRestoreOnExit onExit([&] { setRightState(remembered); });
        SetActivePageBoxes(true);
    }
}

void TRightForm::KzButton2Click()
{
    SetActivePageBoxes(false);
}

// ------------------------------------------------------------------ trees

void TRightForm::CreateTreeView(TKzTreeView *tree)
{
    tree->clear();
    auto *root = new QTreeWidgetItem(tree, {kzUiText(QStringLiteral("RightFormRightGroupRoot"))});
    KzDataSet &groups = DM->RightModuleDataSet;
    groups.First();
    while (!groups.Eof()) {
        new QTreeWidgetItem(root, {kzFieldText(groups, QStringLiteral("Right_Module_Name"))});
        groups.Next();
    }
    tree->expandAll();
    tree->setCurrentItem(root);
    KzTreeView1SelectItem(tree, root);
}

void TRightForm::InitData()
{
    TMDIForm::InitData();
    FChangeAll = false;
    CreateTreeView(KzTreeView1);
    CreateTreeView(KzTreeView2);
    if (!kzHasRows(DM->RightModuleDataSet))
        return;
    DM->RightModuleDataSet.Last();
    SelectTreeNodeByText(KzTreeView1, kzFieldText(DM->RightModuleDataSet, QStringLiteral("Right_Module_Name")));
}

void TRightForm::RefreshTreeView()
{
    CreateTreeView(KzTreeView1);
    CreateTreeView(KzTreeView2);
    KzDataSet &groups = DM->RightModuleDataSet;
    if (!kzHasRows(groups))
        return;
    groups.Last();
    const QString name = kzFieldText(groups, QStringLiteral("Right_Module_Name"));
    SelectTreeNodeByText(KzTreeView1, name);
    SelectTreeNodeByText(KzTreeView2, name);
}

bool TRightForm::SelectTreeNodeByText(TKzTreeView *tree, const QString &text)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == text) {
            tree->setCurrentItem(*it);
            KzTreeView1SelectItem(tree, *it);
            return true;
        }
    return false;
}

void TRightForm::KzTreeView1SelectItem(TKzTreeView *Sender, QTreeWidgetItem *node)
{
    if (!node)
        return;
    const bool isGroupNode = node->parent() != nullptr;
    if (isGroupNode) {
        // The first group of that exact name, in list order.
        KzDataSet &groups = DM->RightModuleDataSet;
        const int name = groups.fieldIndex(QStringLiteral("Right_Module_Name"));
        const int id = groups.fieldIndex(QStringLiteral("Right_Module_ID"));
        QString groupId;
        for (int r = 0; name >= 0 && id >= 0 && r < groups.RecordCount() && groupId.isEmpty(); ++r)
            if (groups.valueAt(r, name).toString() == node->text(0))
                groupId = groups.valueAt(r, id).toString();
        if (!groupId.isEmpty()) {
            groups.Locate(QStringLiteral("Right_Module_ID"), groupId);
            FillRightBoxes();
            DM->QueryGroupDataSet.setFilter(QStringLiteral("Right_Module_ID=") + kzQuotedLiteral(groupId));
            DM->QueryGroupDataSet.setFiltered(true);
            setRightState(DM->CurrentGroupIsSystem() ? MasterRight : CanUpdateRight);
        }
    }
    // The root changes nothing: neither the boxes nor the state (a matrix
    // whose fill failed stays read-only) nor the data scope.
    SelectSameNodeInOtherTree(Sender, node);
}

void TRightForm::SelectSameNodeInOtherTree(TKzTreeView *sender, QTreeWidgetItem *node)
{
    TKzTreeView *other = sender == KzTreeView1 ? KzTreeView2 : KzTreeView1;
    for (QTreeWidgetItemIterator it(other); *it; ++it)
        if ((*it)->text(0) == node->text(0)) {
            const QSignalBlocker quiet(other);
            other->setCurrentItem(*it);
            return;
        }
}

// ------------------------------------------------------------------ UI

void TRightForm::InitUI()
{
    TMDIForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("RightFormCaption")));
    PageControl1->setTabText(0, kzUiText(QStringLiteral("RightFormOperator")));
    PageControl1->setTabText(1, kzUiText(QStringLiteral("RightFormOperateGroup")));
    PageControl1->setTabText(2, kzUiText(QStringLiteral("RightFormQueryGroup")));
    PageControl2->setTabText(0, kzUiText(KzRightVocabulary::outerPageKey(0)));
    PageControl2->setTabText(1, kzUiText(KzRightVocabulary::outerPageKey(1)));
    for (int i = 0; i < 4; ++i)
        PageControl3->setTabText(i, kzUiText(KzRightVocabulary::dataPageKey(i)));
    PageControl1->setCurrentIndex(0);
    PageControl2->setCurrentIndex(0);
    PageControl3->setCurrentIndex(0);
    KzButton1->setText(kzUiText(QStringLiteral("RightForm_AllSelect")));
    KzButton2->setText(kzUiText(QStringLiteral("RightForm_AllUnSelect")));
    for (const ColumnRow &c : kOperatorColumns)
        if (KzGridColumn *column = KzGrid1->columnByField(QString::fromLatin1(c.field)))
            KzGrid1->setColumnCaption(column->name, kzUiText(QString::fromLatin1(c.captionKey)));
    for (const ColumnRow &c : kScopeColumns)
        if (KzGridColumn *column = KzGrid2->columnByField(QString::fromLatin1(c.field)))
            KzGrid2->setColumnCaption(column->name, kzUiText(QString::fromLatin1(c.captionKey)));
    const auto captions = [this](const auto &rows) {
        for (const MenuRow &row : rows)
            DM->Action(QString::fromLatin1(row.command))->setText(kzUiText(QString::fromLatin1(row.captionKey)));
    };
    captions(kUserMenu);
    captions(kGroupMenu);
    captions(kQueryMenu);
    const KzRightVocabulary &vocabulary = KzRightVocabulary::get();
    for (int i = 0; i < m_boxes.size(); ++i)
        m_boxes.at(i)->setText(kzUiText(vocabulary.boxes().at(i).captionKey));
    for (int page = 0; page < KzRightPage::Count; ++page)
        for (QWidget *panel : m_panels[page])
            if (auto *title = panel->findChild<QLabel *>(panel->objectName() + QStringLiteral("_Title")))
                title->setText(kzUiText(panel->property("titleKey").toString()));
}

void TRightForm::RefreshData()
{
    TMDIForm::RefreshData();
    DM->GetUserData();
}

void TRightForm::StoreUI()
{
    TMDIForm::StoreUI();
    if (DM_ClientForm)
        DM_ClientForm->SaveGridUI({KzGrid1, KzGrid2});
}

void TRightForm::RestoreUI()
{
    TMDIForm::RestoreUI();
    if (DM_ClientForm)
        DM_ClientForm->LoadGridUI({KzGrid1, KzGrid2});
}

// ------------------------------------------------------------------ menus

void TRightForm::PopupMenuUserPopup()
{
    const bool editable = DM->CurrentOperatorEditable();
    DM->Action(QLatin1String(KzAdminCommand::EditUser))->setEnabled(editable);
    DM->Action(QLatin1String(KzAdminCommand::DeleteUser))->setEnabled(editable);
}

void TRightForm::PopupMenuRightGroupPopup()
{
    const bool normal = FRightState != MasterRight;
    DM->Action(QLatin1String(KzAdminCommand::EditRightGroup))->setEnabled(normal);
    DM->Action(QLatin1String(KzAdminCommand::DeleteRightGroup))->setEnabled(normal);
}

void TRightForm::KzGrid1DBTableView1DblClick()
{
    PopupMenuUserPopup();
    if (DM->Action(QLatin1String(KzAdminCommand::EditUser))->isEnabled())
        DM->Action(QLatin1String(KzAdminCommand::EditUser))->trigger();
}

void TRightForm::KzGrid2DBTableView1DblClick()
{
    if (DM->Action(QLatin1String(KzAdminCommand::QueryGroupEdit))->isEnabled())
        DM->Action(QLatin1String(KzAdminCommand::QueryGroupEdit))->trigger();
}
