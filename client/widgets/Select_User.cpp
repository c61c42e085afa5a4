/*
 * Fills a one-column grid with the user list of DM_ClientForm and copies the chosen row into
 * fields owned by the caller. The constructor builds the widgets, then InitUI sets the captions
 * and InitData attaches the dataset through DataSource1. The Locate methods and OKClick reach the
 * dataset through DataSource1 again, so the dataset's current row is the choice. OK and a
 * double-click both end in OKClick, while Cancel goes straight to reject and leaves the caller's
 * fields alone.
 */
#include "client/widgets/Select_User.h"

#include <QPushButton>

#include "client/core/DM_Client.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"

namespace {

// An insert or edit already under way is continued; in another state Edit comes first. When both
// target fields share a dataset, the second write therefore finds it already open. Nothing is
// posted here, so that stays with the caller.
void writeUserInto(KzField *target, const QString &value)
{
    if (!target)
        return;
    KzDataSet *dataSet = target->DataSet();
    if (dataSet->State() != KzDataSetState::Insert && dataSet->State() != KzDataSetState::Edit)
        dataSet->Edit();
    target->setAsString(value);
}

} // namespace

TSelect_UserForm::TSelect_UserForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("Select_UserForm"));
    DataSource1 = new KzDataSource(this);
    KzGrid1 = new TKzGrid(this);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    KzGrid1->setNavigatorVisible(false);
    KzGrid1->setNewItemRowVisible(false);
    KzGrid1->addColumn(QStringLiteral("User_Name")).readOnly = true;
    KzGrid1->setColumnWidth(QStringLiteral("Column_User_Name"), 200);
    KzGrid1->setCellSelect(false);
    KzGrid1->setMinimumSize(240, 280);
    // Both button pointers are null until this call, so it must precede the layout and the
    // connections.
    kzMakeOkCancel(this, KzButton1, KzButton2);

    using namespace KzLayouting;
    Column{stretch(KzGrid1, 1), Row{Stretch{}, KzButton1, KzButton2}}.fixedSize().attachTo(this);

    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { OKClick(); });
    kzConnectCommand(KzGrid1, &TKzGrid::doubleClicked, this, [this] { OKClick(); });
    connect(KzButton2, &QPushButton::clicked, this, &QDialog::reject);

    // Called from a constructor, these two run this class's versions; overrides in a derived class
    // would not be reached.
    InitUI();
    InitData();
}

void TSelect_UserForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("Select_UserCaption")));
    KzGrid1->setColumnCaption(QStringLiteral("Column_User_Name"), kzUiText(QStringLiteral("Select_User_UserName")));
    KzButton1->setText(kzUiText(QStringLiteral("Select_User_Button1")));
    KzButton2->setText(kzUiText(QStringLiteral("Select_User_Button2")));
}

void TSelect_UserForm::InitData()
{
    TSetForm::InitData();
    DataSource1->setDataSet(&DM_ClientForm->UserList());
    KzGrid1->setDataSource(DataSource1);
}

void TSelect_UserForm::LocateByUserID(const QString &AUser_ID)
{
    if (KzDataSet *users = DataSource1->DataSet(); users && users->Active())
        users->Locate(QStringLiteral("User_ID"), AUser_ID);
}

void TSelect_UserForm::LocateByUserName(const QString &Name)
{
    if (KzDataSet *users = DataSource1->DataSet(); users && users->Active())
        LocateRecord(QStringLiteral("User_Name"), Name, kzMatchEqual, *users);
}

void TSelect_UserForm::OKClick()
{
    KzDataSet *users = DataSource1->DataSet();
    if (!users || !users->Active() || users->IsEmpty())
        return;
    // The ID and both fields are set before Check runs, so the callback can read them; the dialog
    // closes only afterwards.
    SelectedUser_ID = users->FieldByName(QStringLiteral("User_ID")).AsString();
    writeUserInto(FUser_ID, SelectedUser_ID);
    writeUserInto(FUser_Name, users->FieldByName(QStringLiteral("User_Name")).AsString());
    if (Check)
        Check(nullptr);
    accept();
}
