/*
 * Edits which users a right group's data scope lists: the left grid offers the module's UserList,
 * the right grid shows the rows of QueryGroupDataSet, and the buttons add or remove rows there.
 * The form filters that shared dataset to one group, so the caller sets Right_Module_ID and
 * IsSystem after construction and before showing. OK passes the pending changes to
 * UpdateQueryGroup, cancel goes to CancelQueryGroup, and the destructor puts the former filter
 * back.
 */
#include "client/admin/RightQueryGroup.h"
#include "client/core/KzWhereParams.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "client/admin/RightDM.h"
#include "client/core/DM_Client.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/util/KzUtils.h"

namespace {

TKzGrid *scopeGrid(const char *name, const char *viewName)
{
    auto *grid = new TKzGrid;
    grid->setObjectName(QString::fromLatin1(name));
    grid->setViewName(QString::fromLatin1(viewName));
    grid->addColumn(QStringLiteral("DepartmentName"));
    grid->addColumn(QStringLiteral("User_Name"));
    grid->setAllReadOnly(true);
    grid->setMultiSelect(true);
    grid->setMinimumSize(260, 320);
    return grid;
}

} // namespace

TRightQueryGroupForm::TRightQueryGroupForm(TRightDMForm *module, QWidget *AOwner) : KzFieldForm(AOwner), DM(module)
{
    setObjectName(QStringLiteral("RightQueryGroupForm"));
    setButtonKeys(QStringLiteral("RightForm_QueryGroupEditButton1"), QStringLiteral("RightForm_QueryGroupEditButton2"));
    DataSource1->setDataSet(&DM->QueryGroupDataSet);
    // Taken in the constructor because setRight_Module_ID, called later, overwrites the filter of
    // a dataset that the module owns.
    m_formerFilter = DM->QueryGroupDataSet.Filter();
    m_formerFiltered = DM->QueryGroupDataSet.Filtered();
    QWidget *page = addPage(QStringLiteral("TabBase"));
    PageControl1->setTabBarAutoHide(true);
    KzGrid1 = scopeGrid("KzGrid1", "KzGrid1DBTableView1");
    KzGrid2 = scopeGrid("KzGrid2", "KzGrid2DBTableView1");
    KzGrid1->setDataSource(DM->UserListDataSource);
    KzGrid2->setDataSource(DM->QueryGroupDataSource);
    auto *buttons = new QVBoxLayout;
    buttons->addStretch();
    const auto button = [&](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromLatin1(text));
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedWidth(40);
        buttons->addWidget(b);
        return b;
    };
    SpeedButton1 = button("SpeedButton1", ">");
    SpeedButton2 = button("SpeedButton2", ">>");
    SpeedButton3 = button("SpeedButton3", "<");
    SpeedButton4 = button("SpeedButton4", "<<");
    buttons->addStretch();
    auto *row = new QHBoxLayout;
    row->addWidget(KzGrid1, 1);
    row->addLayout(buttons);
    row->addWidget(KzGrid2, 1);
    layOutPage(page, KzLayouting::Grid{row});
    kzConnectCommand(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    kzConnectCommand(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    kzConnectCommand(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });
    kzConnectCommand(SpeedButton4, &QPushButton::clicked, this, [this] { SpeedButton4Click(); });
    InitUI();
}

TRightQueryGroupForm::~TRightQueryGroupForm()
{
    KzDataSet &scope = DM->QueryGroupDataSet;
    if (!scope.Active())
        return;
    // The group filter has stayed on through OK or cancel. Filtering resumes only if there was a
    // text to filter by: an empty former filter with Filtered true ends up as Filtered false.
    scope.setFilter(m_formerFilter);
    scope.setFiltered(m_formerFiltered && !m_formerFilter.isEmpty());
}

void TRightQueryGroupForm::setRight_Module_ID(const QString &value)
{
    if (value == FRight_Module_ID)
        return;
    FRight_Module_ID = value;
    // "<<" must never reach another group's rows.
    KzDataSet &scope = DM->QueryGroupDataSet;
    if (scope.Active()) {
        scope.setFilter(QStringLiteral("Right_Module_ID=") + kzQuotedLiteral(value));
        scope.setFiltered(true);
    }
}

void TRightQueryGroupForm::InitUI()
{
    KzFieldForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("RightForm_QueryGroupEditCaption")));
    const auto caption = [](TKzGrid *grid, const char *field, const char *key) {
        if (KzGridColumn *column = grid->columnByField(QString::fromLatin1(field)))
            grid->setColumnCaption(column->name, kzUiText(QString::fromLatin1(key)));
    };
    caption(KzGrid1, "DepartmentName", "RightForm_QueryEditDepartmentName");
    caption(KzGrid1, "User_Name", "RightForm_QueryEditUser_Name");
    caption(KzGrid2, "DepartmentName", "RightForm_QueryEditQueryDepartmentName");
    caption(KzGrid2, "User_Name", "RightForm_QueryEditQueryUser_Name");
}

void TRightQueryGroupForm::FormShow(QObject *Sender)
{
    KzFieldForm::FormShow(Sender);
    // Decided on showing, not in the constructor, because IsSystem is set on the finished form.
    SpeedButton3->setVisible(!IsSystem);
    SpeedButton4->setVisible(!IsSystem);
}

void TRightQueryGroupForm::StoreUI()
{
    KzFieldForm::StoreUI();
    if (DM_ClientForm)
        DM_ClientForm->SaveGridUI({KzGrid1, KzGrid2});
}

void TRightQueryGroupForm::RestoreUI()
{
    KzFieldForm::RestoreUI();
    if (DM_ClientForm)
        DM_ClientForm->LoadGridUI({KzGrid1, KzGrid2});
}

// Adds the user at a UserList row unless the group already lists them, so pressing ">" twice adds
// one row. With users A, B and C and B already in scope, ">>" appends A and C and skips B.
void TRightQueryGroupForm::addUserRow(int userRow)
{
    const KzDataSet &users = DM->UserList;
    KzDataSet &scope = DM->QueryGroupDataSet;
    const QString userId = users.valueAt(userRow, users.fieldIndex(QStringLiteral("User_ID"))).toString();
    const int scopeUser = scope.fieldIndex(QStringLiteral("User_ID"));
    const int scopeGroup = scope.fieldIndex(QStringLiteral("Right_Module_ID"));
    // The group is compared as well, so another group's row for the same user does not count as a
    // duplicate, even without the filter.
    for (int r = 0; r < scope.RecordCount(); ++r)
        if (scope.valueAt(r, scopeUser).toString() == userId
            && scope.valueAt(r, scopeGroup).toString() == FRight_Module_ID)
            return;
    scope.Append();
    // A fresh key for the row; SpeedButton3Click finds the row to delete by it.
    scope.FieldByName(QStringLiteral("Right_QueryRight_ID")).setAsString(NewGUIDText());
    scope.FieldByName(QStringLiteral("Right_Module_ID")).setAsString(FRight_Module_ID);
    scope.FieldByName(QStringLiteral("User_ID")).setAsString(userId);
    // The names are copied along because the right grid reads its columns from the scope dataset.
    for (const char *field : {"User_Name", "DepartmentName"}) {
        const QString f = QString::fromLatin1(field);
        scope.FieldByName(f).setValue(users.valueAt(userRow, users.fieldIndex(f)));
    }
    scope.Post();
}

void TRightQueryGroupForm::SpeedButton1Click()
{
    // Row numbers stay valid through the loop, as addUserRow changes the scope dataset and leaves
    // UserList alone.
    for (int row : KzGrid1->selectedDataRows())
        addUserRow(row);
}

void TRightQueryGroupForm::SpeedButton2Click()
{
    for (int row = 0; row < DM->UserList.RecordCount(); ++row)
        addUserRow(row);
}

void TRightQueryGroupForm::SpeedButton3Click()
{
    // Repeats the rule behind the hidden button, so a direct call leaves the system group's rows
    // in place too.
    if (IsSystem)
        return;
    // The keys first: deleting moves the rows under the selection.
    const QVariantList keys = KzGrid2->selectedValues(QStringLiteral("Right_QueryRight_ID"));
    KzDataSet &scope = DM->QueryGroupDataSet;
    // A key that is no longer found is skipped, so Delete runs only on the row the lookup landed
    // on.
    for (const QVariant &key : keys)
        if (scope.Locate(QStringLiteral("Right_QueryRight_ID"), key))
            scope.Delete();
}

void TRightQueryGroupForm::SpeedButton4Click()
{
    if (IsSystem)
        return;
    DelAll();
}

void TRightQueryGroupForm::DelAll()
{
    KzDataSet &scope = DM->QueryGroupDataSet;
    // Going to the first row before each delete makes the loop independent of where the cursor
    // lands afterwards; three visible rows take three passes.
    while (!scope.IsEmpty()) {
        scope.First();
        scope.Delete();
    }
}

void TRightQueryGroupForm::DoAction()
{
    KzFieldForm::DoAction();
    // Additions and removals go to the module together, while the group filter is still on.
    DM->UpdateQueryGroup();
}

void TRightQueryGroupForm::CancelAction()
{
    KzFieldForm::CancelAction();
    DM->CancelQueryGroup();
}
