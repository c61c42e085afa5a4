/*
 * Builds the supplier window on top of the shared party window and keeps its commands in line with
 * the user's rights. The constructor wires three parts together: the data module with its
 * commands, the detail tabs and the tab menus. The module outlives no assumption about the window:
 * it asks for the current tab through a callback, which the destructor takes back. ApplyRight
 * works in two passes, first setting the commands in the rights table by right alone, then
 * narrowing some of them by the current row and its owner. The tables at the top therefore decide
 * which right governs which command or list column.
 */
#include "client/partners/ProvideManager.h"

#include <QMenu>
#include <QSplitter>
#include <QTreeWidget>

#include "client/core/DM_Client.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzGroupTreeHost.h"
#include "client/kit/KzFieldGroupRights.h"
#include "client/kit/KzGridCommands.h"
#include "client/partners/PartnersCommandNames.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

// A QPointer turns null by itself when the window is destroyed, so Current() cannot return a
// pointer to a closed and deleted window.
QPointer<TProvideManagerForm> g_provideManagerCurrent;

using ProvideDetailTabs = KzPartyDetailTabs<TProvideManagerDMForm, TProvideTabSheetType>;

// The list's columns by the class that governs them: without its read right
// a class's columns go (and the batch update cannot offer them).
const KzFieldGroupRow<TProvideManagerDMForm> kProvideManagerListFieldGroups[] = {
    {&TProvideManagerDMForm::ListGridView,
     {QStringLiteral("rcProvideBase"),
      {QStringLiteral("Provide_SerialNO"), QStringLiteral("Provide_Name"), QStringLiteral("Department"),
       QStringLiteral("User_Name"), QStringLiteral("Provide_PostCode"), QStringLiteral("Provide_Country"),
       QStringLiteral("Provide_Province"), QStringLiteral("Provide_City"), QStringLiteral("Provide_RegTime"),
       QStringLiteral("Provide_NextTime"), QStringLiteral("Provide_LastTime"), QStringLiteral("Provide_Address"),
       QStringLiteral("Provide_HomePage")},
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

// The commands of the detail tabs by the right class and operation that
// enable them.
struct ProvideManagerCommandRight
{
    // The name under which the module's Action() finds the command.
    const char *command;
    const char *rightClass;
    // Checked together with rtEdit in ApplyRight, never on its own.
    TUserRightOper oper;
};
// Finishing an activity counts as editing it, hence roEdit for ActiveDone. Sharing, assigning, the
// batch update and ToStockback have no row here, because ApplyRight sets them by other rules; a
// row added for one of them would be overwritten there.
const ProvideManagerCommandRight kProvideManagerCommandRights[] = {
    {KzPartnersCommand::NewProvide, "rcProvide", roInsert},
    {KzPartnersCommand::EditProvide, "rcProvide", roEdit},
    {KzPartnersCommand::DeleteProvide, "rcProvide", roDelete},
    {KzPartnersCommand::NewContact, "rcProvideContact", roInsert},
    {KzPartnersCommand::EditContact, "rcProvideContact", roEdit},
    {KzPartnersCommand::DeleteContact, "rcProvideContact", roDelete},
    {KzPartnersCommand::NewActive, "rcProviceActive", roInsert},
    {KzPartnersCommand::EditActive, "rcProviceActive", roEdit},
    {KzPartnersCommand::ActiveDone, "rcProviceActive", roEdit},
    {KzPartnersCommand::DeleteActive, "rcProviceActive", roDelete},
    {KzPartnersCommand::EditActived, "rcProviceActived", roEdit},
    {KzPartnersCommand::DeleteActived, "rcProviceActived", roDelete},
    {KzPartnersCommand::NewStock, "rcProvideStock", roInsert},
    {KzPartnersCommand::EditStock, "rcProvideStock", roEdit},
    {KzPartnersCommand::DeleteStock, "rcProvideStock", roDelete},
    {KzPartnersCommand::NewContract, "rcProvideContract", roInsert},
    {KzPartnersCommand::EditContract, "rcProvideContract", roEdit},
    {KzPartnersCommand::DeleteContract, "rcProvideContract", roDelete},
    {KzPartnersCommand::NewDocument, "rcProvideDocument", roInsert},
    {KzPartnersCommand::EditDocument, "rcProvideDocument", roEdit},
    {KzPartnersCommand::DeleteDocument, "rcProvideDocument", roDelete},
    {KzPartnersCommand::NewExpense, "rcProvideExpense", roInsert},
    {KzPartnersCommand::EditExpense, "rcProvideExpense", roEdit},
    {KzPartnersCommand::DeleteExpense, "rcProvideExpense", roDelete},
    {KzPartnersCommand::NewQuote, "rcProvideQuote", roInsert},
    {KzPartnersCommand::EditQuote, "rcProvideQuote", roEdit},
    {KzPartnersCommand::DeleteQuote, "rcProvideQuote", roDelete},
};

} // namespace

TProvideManagerForm *TProvideManagerForm::Current()
{
    return g_provideManagerCurrent.data();
}

// The order of the steps matters: the grid and the tab callback are given to the module before the
// menus are built, and the menus need the finished tabs. The base class and the DM member both
// take the module from Instance(), the base through its general type and DM through the
// supplier's.
TProvideManagerForm::TProvideManagerForm(QWidget *owner)
    : TPartyManagerForm(TProvideManagerDMForm::Instance(), TProvideManagerDMForm::listColumns(), owner),
      DM(TProvideManagerDMForm::Instance())
{
    setObjectName(QStringLiteral("ProvideManagerForm"));
    setWindowTitle(kzUiText(QStringLiteral("ProvideManagerForm_Caption")));
    g_provideManagerCurrent = this;

    // The caption key is the prefix ProvideManagerForm_ followed by the command name, so a further
    // button also needs a text under that key.
    for (const char *name :
         {KzPartnersCommand::NewProvide, KzPartnersCommand::EditProvide, KzPartnersCommand::DeleteProvide,
          KzPartnersCommand::ShareProvide, KzPartnersCommand::AssignProvide, KzPartnersCommand::BatchEdit})
        addCommandButton(QString::fromLatin1(name), QStringLiteral("ProvideManagerForm_") + QString::fromLatin1(name));
    buildListMenu(
        {QString::fromLatin1(KzPartnersCommand::NewProvide), QString::fromLatin1(KzPartnersCommand::EditProvide),
         QString::fromLatin1(KzPartnersCommand::DeleteProvide), QString::fromLatin1(KzPartnersCommand::BatchEdit),
         QString(), QString::fromLatin1(KzPartnersCommand::ShareProvide),
         QString::fromLatin1(KzPartnersCommand::AssignProvide), QString(),
         QString::fromLatin1(KzPartnersCommand::SendNote), QString::fromLatin1(KzPartnersCommand::SendMail),
         QString::fromLatin1(KzPartnersCommand::SearchMail), QString(),
         QString::fromLatin1(KzPartnersCommand::AddSchedulerEvent)});
    // The column table above reaches the grid through the module's ListGridView, so this has to be
    // set before ApplyRight hides or shows columns.
    DM->ListGridView = KzGrid1;

    auto *tabs = new ProvideDetailTabs(*DM, detailSplitter());
    tabs->setObjectName(QStringLiteral("DetailTabs"));
    tabs->InitUI();
    Tabs = tabs;
    // Lets the module learn which tab is current without knowing the window. With no current tab
    // it is told the contact tab. The callback holds a bare pointer to the tabs, so it must not be
    // called once they are gone.
    DM->TabTypeSource = [tabs] {
        const auto *row = tabs->currentRow();
        return row ? row->type : ptsContact;
    };
    KzDetailTabMenus<TProvideManagerDMForm, TProvideTabSheetType>::Window window;
    // The module is looked up at each call instead of being captured once.
    window.module = [] { return TProvideManagerDMForm::Instance(); };
    window.list = &TProvideManagerDMForm::PartyDataSet;
    // Gives the menus a way to have the whole window's rights worked out again, not just their
    // own.
    window.applyRight = [this] { ApplyRight(); };
    Menus = new KzDetailTabMenus<TProvideManagerDMForm, TProvideTabSheetType>(
        this, *tabs, TProvideManagerDMForm::menuRows(), window);
    Menus->InitUI();

    // Nothing is shown if no group tree host can be made for the supplier type. Otherwise the
    // unique_ptr keeps the host alive until the dialog call has returned.
    DM->Commands().join(QString::fromLatin1(KzPartnersCommand::SetGroup), this, [] {
        if (std::unique_ptr<IKzGroupTreeHost> host = KzGroupTreeHosts::make(GTProvide))
            KzCustomersFace::get().ShowGroupsDialog(GTProvide, *host);
    });
    DM->Commands().join(QString::fromLatin1(KzPartnersCommand::BatchEdit), this, [this] { BatchEdit(); });
    DM->Commands().requireOperations();
    // Only the system group reaches the groups dialog from the tree.
    if (DM_ClientForm->IsSystemAccount()) {
        auto *treeMenu = new QMenu(this);
        treeMenu->setObjectName(QStringLiteral("MenuProvideGroup"));
        QAction *setGroup = DM->Action(QString::fromLatin1(KzPartnersCommand::SetGroup));
        setGroup->setText(kzUiText(QStringLiteral("ProvideManagerForm_SetGroup")));
        treeMenu->addAction(setGroup);
        // Qt emits customContextMenuRequested only under this policy, so the connection below
        // would stay silent without it.
        KzTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
        // For a scroll area the signal's position is relative to the viewport, not to the widget's
        // frame, so the viewport has to do the mapping to the screen.
        connect(KzTreeView1, &QWidget::customContextMenuRequested, this,
                [this, treeMenu](const QPoint &pos) { treeMenu->popup(KzTreeView1->viewport()->mapToGlobal(pos)); });
    }
    finishSetup();
    // The activities open first.
    Tabs->showTab(QStringLiteral("TabDetailActive"));
}

// Clears the callback that captured the tabs, so a module that lives on after the window cannot
// call into deleted widgets.
TProvideManagerForm::~TProvideManagerForm()
{
    if (DM && DM->TabTypeSource)
        DM->TabTypeSource = nullptr;
}

// Gives every command in the table its state from the right alone, then narrows that by the
// current row, and finally passes on to columns, grid commands, tabs and menus. Since the first
// loop resets the states, the method can be run again after each change of row without old
// restrictions piling up.
void TProvideManagerForm::ApplyRight()
{
    // Fixes the right type to rtEdit, so what is asked here differs only in class and operation.
    const auto has = [](const char *name, TUserRightOper oper) {
        return DM_ClientForm->HasRight(QString::fromLatin1(name), rtEdit, oper);
    };
    for (const ProvideManagerCommandRight &row : kProvideManagerCommandRights)
        DM->Action(QString::fromLatin1(row.command))->setEnabled(has(row.rightClass, row.oper));
    // Editing a row needs one; sharing and handing over need the owner or
    // the system group; the batch update follows editing.
    const bool rows = kzHasRows(DM->ProvideDataSet);
    // Without rows this is false before any field is read. A supplier whose User_ID is "A" gives
    // true for user "A" and for the system account, and false for user "B".
    const bool own = rows
        && (kzFieldText(DM->ProvideDataSet, QStringLiteral("User_ID")) == DM_ClientForm->User_ID()
            || DM_ClientForm->IsSystemAccount());
    QAction *editCommand = DM->Action(QString::fromLatin1(KzPartnersCommand::EditProvide));
    // Reads back the state the loop has just set. With the edit right but an empty list this is
    // true && false, so the command ends up disabled.
    editCommand->setEnabled(editCommand->isEnabled() && rows);
    QAction *deleteCommand = DM->Action(QString::fromLatin1(KzPartnersCommand::DeleteProvide));
    deleteCommand->setEnabled(deleteCommand->isEnabled() && rows);
    // Sharing and assigning hang on ownership alone; no right class is asked for them.
    DM->Action(QString::fromLatin1(KzPartnersCommand::ShareProvide))->setEnabled(own);
    DM->Action(QString::fromLatin1(KzPartnersCommand::AssignProvide))->setEnabled(own);
    // Has to come after the edit command was narrowed above, so that an empty list disables the
    // batch update too.
    DM->Action(QString::fromLatin1(KzPartnersCommand::BatchEdit))->setEnabled(editCommand->isEnabled());
    // Asks only for the read right to stock returns, and does not depend on a supplier row.
    DM->Action(QString::fromLatin1(KzPartnersCommand::ToStockback))
        ->setEnabled(DM_ClientForm->HasRight(QStringLiteral("rcStockback"), rtEdit, roReadOnly));
    applyMessagingRights(rows);
    // Each class governs just its own group of list columns, so a user may lose the detail columns
    // and still see the base ones.
    for (const char *rightClass : {"rcProvideBase", "rcProvideDetail", "rcProvideCustom"})
        kzApplyFieldGroupRights(*DM, kProvideManagerListFieldGroups, QString::fromLatin1(rightClass), roReadOnly,
                                has(rightClass, roReadOnly));
    // Grid commands are checked against rtSystem rights, unlike everything above, which goes by
    // rtEdit.
    GridCommands->applyRights(
        [](const QString &rightClass) { return DM_ClientForm->HasRight(rightClass, rtSystem, roReadOnly); });
    // The base class holds the tabs by a more general type. The cast is unchecked and relies on
    // the constructor having stored a ProvideDetailTabs here.
    if (Tabs)
        static_cast<ProvideDetailTabs *>(Tabs)->ApplyRight();
    if (Menus)
        Menus->ApplyRight();
}
