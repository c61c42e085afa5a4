/*
 * Lets the user choose who shares a customer, channel or provider record by moving users between a
 * source and a target grid. Both grids show datasets of the data module, so the buttons change the
 * target dataset and the grids follow; OK hands the result to the module to save. The static entry
 * points prepare the type, ids and owner before the dialog runs. The last function ties the dialog
 * and the groups editor to the customer module's commands, with checks for destroyed objects and
 * for rights.
 */
#include "client/customers/ShareCustomer.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzUiText.h"
#include "client/customers/CustomerCommandNames.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/customers/SetCustomerGroup.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

const QString kUser_ID = QStringLiteral("User_ID");
const QString kUser_Name = QStringLiteral("User_Name");

// Rows are selected whole and several at a time, so one click on a move button can carry many
// users. The column is added by field name but addressed afterwards as "Column_User_Name", the
// name InitUI uses too.
TKzGrid *userGrid(QWidget *owner, const QString &name)
{
    auto *grid = new TKzGrid(owner);
    grid->setObjectName(name);
    grid->setNavigatorVisible(false);
    grid->setNewItemRowVisible(false);
    grid->addColumn(kUser_Name).readOnly = true;
    grid->setColumnWidth(QStringLiteral("Column_User_Name"), 160);
    grid->setCellSelect(false);
    grid->setMultiSelect(true);
    grid->setMinimumSize(200, 300);
    return grid;
}

QPushButton *moveButton(QWidget *owner, const QString &name, const QString &text)
{
    auto *button = new QPushButton(text, owner);
    button->setObjectName(name);
    button->setFixedWidth(48);
    return button;
}

} // namespace

TShareCustomerForm::TShareCustomerForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("ShareCustomerForm"));
    // Fetched first because the grids are bound to its data sources further down.
    DM = TShareCustomerDMForm::Instance();

    SourceGrid = userGrid(this, QStringLiteral("SourceGrid"));
    TargetGrid = userGrid(this, QStringLiteral("TargetGrid"));
    AddButton = moveButton(this, QStringLiteral("AddButton"), QStringLiteral(">"));
    AddAllButton = moveButton(this, QStringLiteral("AddAllButton"), QStringLiteral(">>"));
    RemoveButton = moveButton(this, QStringLiteral("RemoveButton"), QStringLiteral("<"));
    RemoveAllButton = moveButton(this, QStringLiteral("RemoveAllButton"), QStringLiteral("<<"));
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto *moves = new QVBoxLayout;
    moves->addStretch();
    for (QPushButton *b : {AddButton, AddAllButton, RemoveButton, RemoveAllButton})
        moves->addWidget(b);
    moves->addStretch();
    auto *lists = new QHBoxLayout;
    lists->addWidget(SourceGrid, 1);
    lists->addLayout(moves);
    lists->addWidget(TargetGrid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);

    SourceGrid->setDataSource(DM->SourceDataSource);
    TargetGrid->setDataSource(DM->TargetDataSource);

    kzConnectCommand(AddButton, &QPushButton::clicked, this, [this] { AddSelected(); });
    kzConnectCommand(AddAllButton, &QPushButton::clicked, this, [this] { AddAll(); });
    kzConnectCommand(RemoveButton, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    kzConnectCommand(RemoveAllButton, &QPushButton::clicked, this, [this] { RemoveAll(); });
    kzConnectCommand(SourceGrid, &TKzGrid::doubleClicked, this, [this] { AddSelected(); });
    kzConnectCommand(TargetGrid, &TKzGrid::doubleClicked, this, [this] { RemoveSelected(); });
    kzConnectCommand(Button1, &QPushButton::clicked, this, [this] { OKClick(); });
    // Cancel just closes the dialog; UpdateShareList is called from OKClick alone.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    InitUI();
}

void TShareCustomerForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("ShareCustomerForm_Caption")));
    SourceGrid->setColumnCaption(QStringLiteral("Column_User_Name"),
                                 kzUiText(QStringLiteral("ShareCustomerForm_SourceUser_Name")));
    TargetGrid->setColumnCaption(QStringLiteral("Column_User_Name"),
                                 kzUiText(QStringLiteral("ShareCustomerForm_TargetUser_Name")));
    Button1->setText(kzUiText(QStringLiteral("ShareCustomerForm_Button1")));
    Button2->setText(kzUiText(QStringLiteral("ShareCustomerForm_Button2")));
}

// Saves the layout of the same two grids that RestoreUI loads; a grid added to one list belongs in
// the other as well.
void TShareCustomerForm::StoreUI()
{
    TSetForm::StoreUI();
    DM_ClientForm->SaveGridUI({SourceGrid, TargetGrid});
}

void TShareCustomerForm::RestoreUI()
{
    TSetForm::RestoreUI();
    DM_ClientForm->LoadGridUI({SourceGrid, TargetGrid});
}

void TShareCustomerForm::Prepare(int AShareType, const QStringList &AList)
{
    DM->setShareType(static_cast<TShareType>(AShareType));
    DM->setShareList(AList);
}

// The owner and the share list are in place before the user can press OK. An empty ownerId
// switches off the owner check in OKClick.
void TShareCustomerForm::showFor(TShareType kind, const QStringList &ids, QWidget *AOwner, const QString &ownerId)
{
    kzRunPreparedDialog<TShareCustomerForm>(AOwner, [&](TShareCustomerForm &form) {
        form.setOwner(ownerId);
        form.Prepare(kind, ids);
    });
}

void TShareCustomerForm::CreateByCust_ID(const QStringList &Cust_List, QWidget *AOwner, const QString &ownerId)
{
    showFor(stCustomer, Cust_List, AOwner, ownerId);
}

// No owner id is passed here or for providers, unlike for customers, so showFor's default applies.
void TShareCustomerForm::CreateByChannel_ID(const QStringList &Channel_List, QWidget *AOwner)
{
    showFor(stChannel, Channel_List, AOwner);
}

void TShareCustomerForm::CreateByProvide_ID(const QStringList &Provide_List, QWidget *AOwner)
{
    showFor(stProvide, Provide_List, AOwner);
}

// Ids and names are paired by position, and the loop stops at the shorter list: three ids with two
// names add two users.
void TShareCustomerForm::addUsers(const QVariantList &ids, const QVariantList &names)
{
    // Updates to bound controls are held back while rows are added. The guard turns them on again
    // even when AddTargetUser throws, so the grid is not left frozen.
    DM->TargetDataSet.DisableControls();
    {
        const KzRestoreOnExit onExit([&] { DM->TargetDataSet.EnableControls(); });
        for (qsizetype i = 0; i < ids.size() && i < names.size(); ++i)
            DM->AddTargetUser(ids.at(i).toString(), names.at(i).toString());
    }
}

void TShareCustomerForm::AddSelected()
{
    if (DM->SourceDataSet.Active())
        addUsers(SourceGrid->selectedValues(kUser_ID), SourceGrid->selectedValues(kUser_Name));
}

void TShareCustomerForm::AddAll()
{
    if (!DM->SourceDataSet.Active())
        return;
    // Works on the data packet instead of stepping through the dataset, so the source grid's
    // current row does not move. The column positions are looked up once, before the loop.
    const KzDataPacket rows = DM->SourceDataSet.data();
    const int id = rows.fieldIndex(kUser_ID);
    const int name = rows.fieldIndex(kUser_Name);
    QVariantList ids;
    QVariantList names;
    for (const KzRow &row : rows.rows) {
        ids << row.at(id);
        names << row.at(name);
    }
    addUsers(ids, names);
}

// Takes ids collected beforehand, because removing a row changes the dataset and selection they
// come from. Controls are held back and restored as in addUsers.
void TShareCustomerForm::removeUsers(const QStringList &userIds)
{
    DM->TargetDataSet.DisableControls();
    {
        const KzRestoreOnExit onExit([&] { DM->TargetDataSet.EnableControls(); });
        for (const QString &user : userIds)
            DM->RemoveTargetUser(user);
    }
}

void TShareCustomerForm::RemoveSelected()
{
    QStringList ids;
    for (const QVariant &v : TargetGrid->selectedValues(kUser_ID))
        ids << v.toString();
    removeUsers(ids);
}

void TShareCustomerForm::RemoveAll()
{
    // The full id list is built before the first removal, so the loop does not walk a dataset that
    // is shrinking.
    removeUsers(DM->TargetUserIDs());
}

void TShareCustomerForm::OKClick()
{
    // An owner cannot also be a target of the sharing. The message shows the owner's name from the
    // target rows: for owner "7" listed as "Ann" it says "Ann", and the id is just the starting
    // value. The exception leaves the dialog open with its target list unchanged, so the user can
    // remove that entry and press OK again.
    if (!FOwner_ID.isEmpty() && DM->TargetUserIDs().contains(FOwner_ID)) {
        QString name = FOwner_ID;
        KzDataSet &targets = DM->TargetDataSet;
        for (targets.First(); !targets.Eof(); targets.Next())
            if (targets.FieldByName(kUser_ID).AsString() == FOwner_ID)
                name = targets.FieldByName(kUser_Name).AsString();
        throw KzError(kzUiText(QStringLiteral("ShareCustomerForm_OwnerInList")).arg(name));
    }
    // Saved before closing, so an exception from the save also keeps the dialog open.
    DM->UpdateShareList();
    accept();
}

// ---------------------------------------------------------------- commands

void kzConnectCustomerShareCommands(TCustomerManagerDMForm &dm, QObject *context, std::function<void()> rebuildTree,
                                    std::function<void()> afterShare)
{
    // The callbacks below are stored and may run after the module or the window is destroyed.
    // QPointer turns null then, which each callback tests before using the object; a captured
    // reference would dangle.
    QPointer<TCustomerManagerDMForm> module(&dm);
    QPointer<QObject> window(context);
    // The rebuild belongs to the window: without it there is no tree to edit.
    KzGroupTreeHosts::setMaker(GTCustomer, [module, window, rebuildTree]() -> std::unique_ptr<IKzGroupTreeHost> {
        // A null host makes TSetCustomerGroupForm::Init(int) raise its "no manager" error instead
        // of opening an editor with no tree behind it.
        if (!module || !window)
            return nullptr;
        // Each request gets a new host, which the dialog then owns.
        return std::make_unique<TCustomerGroupTreeHost>(*module, rebuildTree);
    });

    // Without an open dataset or a customer row the command ends silently; a missing right or
    // another user's customer raises an error.
    dm.Commands().join(QLatin1String(KzCustomerCommand::ShareCustomer), context, [module, afterShare] {
        if (!module)
            return;
        KzDataSet &customers = module->CustomerDataSet;
        if (!customers.Active() || customers.IsEmpty())
            return;
        // Only one's own customers, and only with the right to share.
        if (!DM_ClientForm->CheckRight(QStringLiteral("rcShareCustomers"), rtSystem, roInsert)
            || customers.FieldByName(QStringLiteral("User_ID")).AsString() != DM_ClientForm->User_ID())
            throw KzError(kzUiText(QStringLiteral("MainForm_NotRight")));
        // The check above has made sure that the owner is the logged-in user, so passing this
        // User_ID makes OKClick refuse users who add themselves to their own customer's share
        // list.
        TShareCustomerForm::CreateByCust_ID({customers.FieldByName(QStringLiteral("Cust_ID")).AsString()}, nullptr,
                                            customers.FieldByName(QStringLiteral("User_ID")).AsString());
        // Runs once the dialog returns, after Cancel as well as OK, because the dialog's result is
        // not looked at. An exception skips it.
        if (afterShare)
            afterShare();
    });

    dm.Commands().join(QLatin1String(KzCustomerCommand::SetCustomerGroup), context, [module, rebuildTree] {
        if (!module)
            return;
        // Editing the groups needs a system account; the sharing right tested above plays no part
        // here.
        if (!DM_ClientForm->IsSystemAccount())
            throw KzError(kzUiText(QStringLiteral("MainForm_NotRight")));
        // This host lives on the stack and the form does not own it, so it must stay declared
        // outside the dialog call, where it outlasts the form. It is built directly from the
        // module and does not go through the maker installed above.
        TCustomerGroupTreeHost host(*module, rebuildTree);
        kzRunPreparedDialog<TSetCustomerGroupForm>(nullptr,
                                                   [&](TSetCustomerGroupForm &form) { form.Init(GTCustomer, host); });
    });
}
